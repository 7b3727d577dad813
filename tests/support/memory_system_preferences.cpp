/*
 * Answers preference reads and writes from one hash behind one mutex, so that a test thread can
 * steer what another thread gets. readAll() and setString() first count the call, then wait on a
 * shared condition variable while their kind is held, and only then look at the failure and
 * decline settings and at the entries. The test's setters change that state under the same mutex,
 * and the release methods wake the waiters.
 */
#include "memory_system_preferences.h"

#include "storage/preferences.h"
#include "storage/storage_error.h"

namespace testsupport {

MemorySystemPreferences::~MemorySystemPreferences() {
    releaseReads();
    releaseWrites();
}

QVariantHash MemorySystemPreferences::readAll(const QString &prefix) {
    std::unique_lock lock(m_mutex);
    ++m_reads;
    // Goes up even when nothing is held, but the mutex is given up only inside the wait, so
    // heldReads() sees a read here only while it really waits.
    ++m_heldReads;
    m_released.wait(lock, [this] { return !m_holdingReads; });
    --m_heldReads;
    // Checked after the wait, so a failure set or cleared while the read is held still decides how
    // it ends.
    if (m_readFailure) throw storage::StorageError(*m_readFailure);
    QVariantHash entries;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        // The prefix is cut off: with "p." the entry "p.x" comes back as "x", and "q.x" is left
        // out.
        if (it.key().startsWith(prefix)) entries.insert(it.key().mid(prefix.size()), it.value());
    }
    return entries;
}

bool MemorySystemPreferences::setString(const QString &name, const QString &value) {
    std::unique_lock lock(m_mutex);
    ++m_writes;
    ++m_heldWrites;
    m_released.wait(lock, [this] { return !m_holdingWrites; });
    --m_heldWrites;
    // A failure wins over a decline. Either one leaves the entries as they were, though the write
    // stays counted.
    if (m_writeFailure) throw storage::StorageError(*m_writeFailure);
    if (m_declineWrites) return false;
    m_entries.insert(name, value);
    return true;
}

void MemorySystemPreferences::put(const QString &name, const QVariant &value) {
    std::lock_guard lock(m_mutex);
    m_entries.insert(name, value);
}

void MemorySystemPreferences::remove(const QString &name) {
    std::lock_guard lock(m_mutex);
    m_entries.remove(name);
}

std::optional<QVariant> MemorySystemPreferences::stored(const QString &name) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.constFind(name);
    return it == m_entries.cend() ? std::nullopt : std::optional<QVariant>(*it);
}

int MemorySystemPreferences::readCount() const {
    std::lock_guard lock(m_mutex);
    return m_reads;
}

int MemorySystemPreferences::writeCount() const {
    std::lock_guard lock(m_mutex);
    return m_writes;
}

void MemorySystemPreferences::setDeclineWrites(bool decline) {
    std::lock_guard lock(m_mutex);
    m_declineWrites = decline;
}

void MemorySystemPreferences::setReadFailure(std::optional<QString> message) {
    std::lock_guard lock(m_mutex);
    m_readFailure = std::move(message);
}

void MemorySystemPreferences::setWriteFailure(std::optional<QString> message) {
    std::lock_guard lock(m_mutex);
    m_writeFailure = std::move(message);
}

void MemorySystemPreferences::holdWrites() {
    std::lock_guard lock(m_mutex);
    m_holdingWrites = true;
}

void MemorySystemPreferences::releaseWrites() {
    {
        std::lock_guard lock(m_mutex);
        m_holdingWrites = false;
    }
    // Reads and writes share the condition variable, so all waiters must wake: notify_one could
    // pick a held read, which would sleep again and leave the write waiting.
    m_released.notify_all();
}

int MemorySystemPreferences::heldWrites() const {
    std::lock_guard lock(m_mutex);
    return m_heldWrites;
}

void MemorySystemPreferences::holdReads() {
    std::lock_guard lock(m_mutex);
    m_holdingReads = true;
}

void MemorySystemPreferences::releaseReads() {
    {
        std::lock_guard lock(m_mutex);
        m_holdingReads = false;
    }
    m_released.notify_all();
}

int MemorySystemPreferences::heldReads() const {
    std::lock_guard lock(m_mutex);
    return m_heldReads;
}

std::shared_ptr<MemorySystemPreferences> useMemoryStore() {
    storage::Preferences::resetForTesting();
    auto backend = std::make_shared<MemorySystemPreferences>();
    storage::Preferences::installBackend(backend);
    return backend;
}

} // namespace testsupport
