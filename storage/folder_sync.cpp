/*
 * Flushes a folder through a short-lived read-only descriptor, since fsync takes no path.
 */
#include "folder_sync.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace storage::detail {

bool syncFolder(const QString &path) {
    const int folder = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return false;
    // Kept in a variable so that a failed flush still closes the descriptor.
    const bool synced = ::fsync(folder) == 0;
    ::close(folder);
    return synced;
}

} // namespace storage::detail
