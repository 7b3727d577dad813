/*
 * Passes each request to the system call beneath it and leaves errno for the caller; only open()
 * retries after EINTR, so interrupted or short writes are the caller's to handle.
 */
#include "file_operations.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace storage {

int FileOperations::open(const QByteArray &path, int flags, mode_t mode) {
    int descriptor;
    do {
        descriptor = ::open(path.constData(), flags | O_CLOEXEC, mode);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

int FileOperations::createTemporary(QByteArray &pathTemplate) {
    // data() detaches the array first, so the chosen name lands in the caller's own copy and not
    // in a buffer shared with another QByteArray.
    return ::mkostemp(pathTemplate.data(), O_CLOEXEC);
}

ssize_t FileOperations::write(int descriptor, const char *data, size_t size) {
    return ::write(descriptor, data, size);
}

int FileOperations::fsync(int descriptor) {
    return ::fsync(descriptor);
}

int FileOperations::rename(const QByteArray &from, const QByteArray &to) {
    return ::rename(from.constData(), to.constData());
}

int FileOperations::unlink(const QByteArray &path) {
    return ::unlink(path.constData());
}

int FileOperations::syncFolder(const QByteArray &path) {
    const int folder = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return -1;
    const int synced = ::fsync(folder);
    // close() may overwrite errno, so fsync's value is kept for the caller.
    const int error = errno;
    ::close(folder);
    errno = error;
    return synced;
}

FileOperations &FileOperations::system() {
    static FileOperations plain;
    return plain;
}

} // namespace storage
