/*
 * Keeps new files and folders private in two ways: by creating them with owner-only modes, or by
 * tightening the process's umask for a while.
 */
#include "private_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

namespace storage::detail {
namespace {

constexpr mode_t groupAndOthers = S_IRWXG | S_IRWXO;

void createMissingFolders(const QString &folder) {
    QStringList missing;
    for (QString current = QDir::cleanPath(folder); !QFileInfo::exists(current);) {
        // Prepending puts parents first: with only /a present, /a/b/c gives /a/b, then /a/b/c.
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        if (parent == current) break;
        current = parent;
    }
    for (const QString &path : std::as_const(missing)) {
        if (!QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) return;
    }
}

} // namespace

void createPrivateFile(const QString &path) {
    const QFileInfo info(path);
    if (info.exists()) return;
    createMissingFolders(info.absolutePath());
    QFile file(path);
    (void)file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner);
}

// umask() reveals the old mask only by setting a new one, hence two calls: a previous 0022 ends as
// 0077.
PrivateFileMask::PrivateFileMask()
    : m_previous(::umask(groupAndOthers)) {
    // Whatever else the previous mask withheld stays withheld.
    ::umask(m_previous | groupAndOthers);
}

PrivateFileMask::~PrivateFileMask() {
    ::umask(m_previous);
}

} // namespace storage::detail
