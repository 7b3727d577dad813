#pragma once

#include <QByteArray>

#include <sys/types.h>

namespace storage {

// The calls through which the preferences file changes on the disk. Everything that alters the
// folder or a file's data goes through here, so that a test can record one save's calls and build
// every state a crash between them could leave, or make one of them fail as a full disk would. Each
// call behaves as the POSIX call of the same name: -1 with errno set on failure.
class FileOperations {
public:
    virtual ~FileOperations() = default;

    // open(2), always with O_CLOEXEC.
    [[nodiscard]] virtual int open(const QByteArray &path, int flags, mode_t mode);
    // mkostemp(3) with O_CLOEXEC: a new file with mode 0600 whatever the umask; the template's six
    // trailing X are replaced by the name chosen.
    [[nodiscard]] virtual int createTemporary(QByteArray &pathTemplate);
    [[nodiscard]] virtual ssize_t write(int descriptor, const char *data, size_t size);
    [[nodiscard]] virtual int fsync(int descriptor);
    [[nodiscard]] virtual int rename(const QByteArray &from, const QByteArray &to);
    [[nodiscard]] virtual int unlink(const QByteArray &path);
    // Opens the folder and fsyncs it, so that the names in it outlast a power cut.
    [[nodiscard]] virtual int syncFolder(const QByteArray &path);

    // The plain system calls, shared by every store that is given no other.
    [[nodiscard]] static FileOperations &system();

protected:
    FileOperations() = default;
    FileOperations(const FileOperations &) = default;
    FileOperations &operator=(const FileOperations &) = default;
};

} // namespace storage
