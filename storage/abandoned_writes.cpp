#include "abandoned_writes.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

namespace storage::detail {
namespace {

// Creating a lock file and writing the owner into it takes microseconds, so an unnamed lock older
// than this belongs to no live writer.
constexpr int abandonedLockAgeMs = 1000;
constexpr int liveWriterWaitMs = 5000;

} // namespace

void clearAbandonedWrites(const QString &filePath) {
    const QFileInfo file(filePath);
    QLockFile lock(filePath + QStringLiteral(".lock"));
    lock.setStaleLockTime(abandonedLockAgeMs);
    if (!lock.tryLock(liveWriterWaitMs)) return;
    // QSaveFile names its temporary file after the target plus a dot and six characters.
    const QRegularExpression temporary(
        QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(file.fileName())));
    QDir folder = file.dir();
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden);
    for (const QString &entry : entries) {
        if (temporary.match(entry).hasMatch()) folder.remove(entry);
    }
    lock.unlock();
}

} // namespace storage::detail
