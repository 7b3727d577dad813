#include "abandoned_writes.h"

#include "abandoned_lock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

#include <thread>

namespace storage::detail {
namespace {

// Creating a lock file and naming the owner in it takes microseconds, so a lock file that nobody
// holds and that names no owner after this long was left by a writer that died.
constexpr std::chrono::milliseconds abandonedLockAge{1000};
constexpr std::chrono::milliseconds pollInterval{50};
constexpr int liveWriterWaitMs = 5000;

void removeTemporaryFiles(const QFileInfo &file) {
    // QSaveFile names its temporary file after the target plus a dot and six characters.
    const QRegularExpression temporary(
        QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(file.fileName())));
    QDir folder = file.dir();
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden);
    for (const QString &entry : entries) {
        if (temporary.match(entry).hasMatch()) folder.remove(entry);
    }
}

} // namespace

void clearAbandonedWrites(const QString &filePath) {
    const QString lockPath = filePath + QStringLiteral(".lock");
    const QString helperPath = lockPath + QStringLiteral(".rmlock");
    QLockFile lock(lockPath);
    // Lock files are judged by their owners (removeLockFileIfAbandoned): QLockFile's rule that any
    // lock older than its stale time may go is off, so that age alone never takes a live writer's
    // lock. Its rule for locks of processes that are gone still holds.
    lock.setStaleLockTime(0);
    const QDeadlineTimer deadline(liveWriterWaitMs);
    for (;;) {
        // The helper first: while it is left over, QLockFile removes no stale lock.
        const LockFileState helper = removeLockFileIfAbandoned(helperPath, abandonedLockAge);
        (void)removeLockFileIfAbandoned(lockPath, abandonedLockAge);
        // A helper that nobody holds is waited for until it can be removed, so that it does not
        // outlive this write.
        if (helper != LockFileState::Unclaimed && lock.tryLock(0)) break;
        if (deadline.hasExpired()) return;
        std::this_thread::sleep_for(pollInterval);
    }
    removeTemporaryFiles(QFileInfo(filePath));
    lock.unlock();
}

} // namespace storage::detail
