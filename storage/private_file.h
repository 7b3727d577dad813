#pragma once

#include <QString>

#include <sys/types.h>

namespace storage::detail {

// Creates the missing folders on the way to path, each accessible by its owner only, and then an
// empty file at path with mode 0600, so that the notes are never readable by other users, not even
// for the moment between creating the file and restricting it. Existing folders and files are left
// as they are. A failure is not reported here: the write that follows reports it.
void createPrivateFile(const QString &path);

// While it lives, the files and folders the process creates get no permissions for the group or
// others, whatever the umask. QLockFile creates its lock files with mode 0666 less the umask, and
// there is no other way to create them private from the start. The umask belongs to the whole
// process, so a file another thread creates meanwhile is private too: stricter than asked for,
// never looser. Only the storage worker uses it, one write at a time.
class PrivateFileMask {
public:
    PrivateFileMask();
    ~PrivateFileMask();
    PrivateFileMask(const PrivateFileMask &) = delete;
    PrivateFileMask &operator=(const PrivateFileMask &) = delete;

private:
    mode_t m_previous;
};

} // namespace storage::detail
