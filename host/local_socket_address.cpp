/*
 * Opens, reaches and removes Unix stream sockets by folder and name, even where the whole path is
 * too long for a socket address. Each operation hands its system call to one helper, which builds
 * the address and returns the call's result, or -1 when it cannot prepare one. A descriptor
 * returned belongs to the caller; after a failure it is closed here.
 */
#include "local_socket_address.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace localsocket {
namespace {

// Runs `call` with an address for the socket: its whole path where that fits, else its name alone
// with the folder current meanwhile (and the previous current folder back afterwards).
template <typename Call> int atSocket(const QString &folder, const QString &name, Call call) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(folder + u'/' + name);
    // Strictly less, because the closing zero needs a byte too: with the 108 bytes Linux gives, a
    // path of 107 fits and one of 108 goes by its name alone.
    if (size_t(path.size()) < sizeof address.sun_path) {
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()) + 1);
        return call(address);
    }
    const QByteArray file = QFile::encodeName(name);
    if (size_t(file.size()) >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, file.constData(), size_t(file.size()) + 1);
    // The current folder belongs to the whole process, so it is not left without a descriptor to
    // return by.
    const int previous = ::open(".", O_RDONLY | O_CLOEXEC);
    if (previous < 0) return -1;
    int result = -1;
    if (::chdir(QFile::encodeName(folder).constData()) == 0) {
        result = call(address);
        // fchdir may overwrite the errno that the call left.
        const int saved = errno;
        if (::fchdir(previous) != 0) qFatal("could not return to the current folder");
        errno = saved;
    }
    ::close(previous);
    return result;
}

int newSocket() {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

} // namespace

int listenAt(const QString &folder, const QString &name) {
    const int fd = newSocket();
    if (fd < 0) return -1;
    // bind refuses a name that exists, even one left by a process that has ended, so the name is
    // unlinked first.
    const int bound = atSocket(folder, name, [fd](const sockaddr_un &address) {
        ::unlink(address.sun_path);
        // The runtime folder is the user's only; the socket is made so too.
        const mode_t mask = ::umask(0077);
        const int result = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
        ::umask(mask);
        return result;
    });
    if (bound != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int connectTo(const QString &folder, const QString &name) {
    const int fd = newSocket();
    if (fd < 0) return -1;
    const int connected = atSocket(folder, name, [fd](const sockaddr_un &address) {
        int result;
        // An interrupting signal does not mean that nobody listens, so only other errors end the
        // loop as a failure.
        do {
            result = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
        } while (result != 0 && errno == EINTR);
        return result;
    });
    if (connected != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void removeAt(const QString &folder, const QString &name) {
    atSocket(folder, name, [](const sockaddr_un &address) { return ::unlink(address.sun_path); });
}

} // namespace localsocket
