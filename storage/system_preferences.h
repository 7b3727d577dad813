#pragma once

#include <QString>
#include <QVariantHash>

namespace storage {

// The system side of the preferences: a per-user key-value store that outlives the process.
// Both calls block on I/O and are only ever made from the storage worker thread, never from the UI
// thread; an implementation must allow them from any thread.
class SystemPreferences {
public:
    virtual ~SystemPreferences() = default;

    // Every entry whose name begins with prefix, with the prefix removed from the names. Throws
    // StorageError when the store cannot be read.
    [[nodiscard]] virtual QVariantHash readAll(const QString &prefix) = 0;
    // Stores the string under the full name. False when the store declined the value; throws
    // StorageError when the write could not be carried out. After either failure the store still
    // holds what it held before.
    [[nodiscard]] virtual bool setString(const QString &name, const QString &value) = 0;

protected:
    SystemPreferences() = default;
    SystemPreferences(const SystemPreferences &) = default;
    SystemPreferences &operator=(const SystemPreferences &) = default;
};

} // namespace storage
