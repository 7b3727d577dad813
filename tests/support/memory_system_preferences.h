#pragma once

#include "storage/system_preferences.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace testsupport {

// An in-memory system store whose answers a test controls: it can decline writes, fail reads or
// writes with a StorageError, and hold reads or writes until the test releases them. Called from the
// storage worker while the test drives it from the UI thread, so every member takes the lock.
class MemorySystemPreferences final : public storage::SystemPreferences {
public:
    MemorySystemPreferences() = default;
    ~MemorySystemPreferences() override;

    [[nodiscard]] QVariantHash readAll(const QString &prefix) override;
    [[nodiscard]] bool setString(const QString &name, const QString &value) override;

    // The stored entries, under their full names, as the system holds them.
    void put(const QString &name, const QVariant &value);
    void remove(const QString &name);
    [[nodiscard]] std::optional<QVariant> stored(const QString &name) const;
    [[nodiscard]] int readCount() const;
    [[nodiscard]] int writeCount() const;

    void setDeclineWrites(bool decline);
    // Fails every following read or write with a StorageError carrying the message; none clears it.
    void setReadFailure(std::optional<QString> message);
    void setWriteFailure(std::optional<QString> message);

    // While holding, every write waits (before it stores or fails) until releaseWrites().
    void holdWrites();
    void releaseWrites();
    [[nodiscard]] int heldWrites() const;
    // The same for reads.
    void holdReads();
    void releaseReads();
    [[nodiscard]] int heldReads() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    QHash<QString, QVariant> m_entries;
    bool m_declineWrites = false;
    std::optional<QString> m_readFailure;
    std::optional<QString> m_writeFailure;
    bool m_holdingWrites = false;
    bool m_holdingReads = false;
    int m_heldWrites = 0;
    int m_heldReads = 0;
    int m_reads = 0;
    int m_writes = 0;
};

// Starts the shared preferences afresh over a new, empty MemorySystemPreferences, as a new process
// would, and returns it.
std::shared_ptr<MemorySystemPreferences> useMemoryStore();

} // namespace testsupport
