#include "abandoned_lock.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSysInfo>

#include <cerrno>
#include <climits>
#include <csignal>
#include <limits>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storage::detail {
namespace {

// QLockFile writes its owner in a single call, a few hundred bytes at most.
constexpr qsizetype maxOwnerSize = 4096;

class OpenFile {
public:
    explicit OpenFile(int descriptor)
        : m_descriptor(descriptor) {}
    ~OpenFile() {
        if (m_descriptor >= 0) ::close(m_descriptor);
    }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;

    [[nodiscard]] int descriptor() const { return m_descriptor; }

private:
    int m_descriptor;
};

// What QLockFile writes into its file, one line each: process number, program name, host name and
// (since Qt 5.10) machine and boot identifiers.
struct LockOwner {
    pid_t pid = 0;
    QByteArray program;
    QByteArray hostName;
    QByteArray machineId;
    QByteArray bootId;
};

std::optional<LockOwner> readOwner(int descriptor) {
    QByteArray contents(maxOwnerSize, Qt::Uninitialized);
    const ssize_t size = ::pread(descriptor, contents.data(), size_t(contents.size()), 0);
    if (size <= 0) return std::nullopt;
    contents.truncate(size);
    // A file cut short names no owner: its process number may be cut short as well.
    if (!contents.endsWith('\n')) return std::nullopt;
    const QList<QByteArray> lines = contents.split('\n');
    if (lines.size() < 4) return std::nullopt;
    bool isNumber = false;
    const qint64 pid = lines[0].toLongLong(&isNumber);
    if (!isNumber || pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return std::nullopt;
    LockOwner owner{pid_t(pid), lines[1], lines[2], {}, {}};
    if (lines.size() > 4) owner.machineId = lines[3];
    if (lines.size() > 5) owner.bootId = lines[4];
    return owner;
}

bool onThisMachine(const LockOwner &owner) {
    const QByteArray machineId = QSysInfo::machineUniqueId();
    if (!owner.machineId.isEmpty() && !machineId.isEmpty()) return owner.machineId == machineId;
    return owner.hostName.isEmpty() || owner.hostName == QSysInfo::machineHostName().toUtf8();
}

// Whether the process runs a program other than the one named in the lock file; false when that
// cannot be told.
bool runsAnotherProgram(const LockOwner &owner) {
#ifdef Q_OS_LINUX
    if (owner.program.isEmpty()) return false;
    char target[PATH_MAX];
    const QByteArray link = "/proc/" + QByteArray::number(owner.pid) + "/exe";
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    if (length <= 0 || size_t(length) == sizeof target) return false;
    QByteArray executable(target, length);
    // How the kernel names a program file that was replaced after the process started.
    static constexpr char replaced[] = " (deleted)";
    if (executable.endsWith(replaced)) executable.chop(sizeof replaced - 1);
    return QFileInfo(QFile::decodeName(executable)).fileName() !=
           QFileInfo(QString::fromUtf8(owner.program)).fileName();
#else
    Q_UNUSED(owner);
    return false;
#endif
}

bool ownerIsGone(const LockOwner &owner) {
    if (!owner.bootId.isEmpty() && owner.bootId != QSysInfo::bootUniqueId()) return true;
    if (::kill(owner.pid, 0) != 0 && errno == ESRCH) return true;
    return runsAnotherProgram(owner);
}

bool olderThan(const struct stat &status, std::chrono::milliseconds age) {
#ifdef Q_OS_DARWIN
    const timespec &modified = status.st_mtimespec;
#else
    const timespec &modified = status.st_mtim;
#endif
    const auto modifiedAt =
        std::chrono::seconds(modified.tv_sec) + std::chrono::nanoseconds(modified.tv_nsec);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // A time in the future (a clock set back) counts as old, as QLockFile counts it.
    return std::chrono::abs(now - modifiedAt) > age;
}

enum class Verdict { Abandoned, Live, TooYoung };

Verdict judge(int descriptor, const struct stat &status, std::chrono::milliseconds minimumAge) {
    const std::optional<LockOwner> owner = readOwner(descriptor);
    if (!owner) return olderThan(status, minimumAge) ? Verdict::Abandoned : Verdict::TooYoung;
    // A process on another machine cannot be looked at from here.
    if (!onThisMachine(*owner)) return Verdict::Live;
    return ownerIsGone(*owner) ? Verdict::Abandoned : Verdict::Live;
}

} // namespace

LockFileState removeLockFileIfAbandoned(const QString &path, std::chrono::milliseconds minimumAge) {
    const QByteArray name = QFile::encodeName(path);
    const OpenFile file(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (file.descriptor() < 0) return errno == ENOENT ? LockFileState::Gone : LockFileState::Held;
    if (::flock(file.descriptor(), LOCK_EX | LOCK_NB) != 0) return LockFileState::Held;

    // Another process may have removed the file after it was opened here and a new writer may have
    // created a new one: only the file examined may go.
    struct stat examined {};
    struct stat current {};
    if (::fstat(file.descriptor(), &examined) != 0 || !S_ISREG(examined.st_mode)) return LockFileState::Held;
    if (::lstat(name.constData(), &current) != 0)
        return errno == ENOENT ? LockFileState::Gone : LockFileState::Held;
    if (current.st_dev != examined.st_dev || current.st_ino != examined.st_ino) return LockFileState::Held;

    switch (judge(file.descriptor(), examined, minimumAge)) {
    case Verdict::Live:
        return LockFileState::Held;
    case Verdict::TooYoung:
        return LockFileState::Unclaimed;
    case Verdict::Abandoned:
        break;
    }
    // Still under the flock, which every remover of a stale QLockFile file takes before removing.
    if (::unlink(name.constData()) != 0 && errno != ENOENT) return LockFileState::Held;
    return LockFileState::Gone;
}

} // namespace storage::detail
