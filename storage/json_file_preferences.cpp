#include "json_file_preferences.h"

#include "file_operations.h"
#include "json_file_preferences_format.h"
#include "logging.h"
#include "storage_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace storage {
namespace {

[[noreturn]] void fail(const char16_t *message) {
    throw StorageError(QString::fromUtf16(message));
}

// A write past the file size limit (RLIMIT_FSIZE) raises SIGXFSZ, whose default action ends the
// program on the spot. Ignored, the write fails with EFBIG instead: the previous document stays and
// the user is told that the save failed. A handler the program installed itself stays in place.
void ignoreFileSizeSignal() {
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    (void)::sigaction(SIGXFSZ, &ignore, nullptr);
}

class Descriptor {
public:
    explicit Descriptor(int descriptor)
        : m_descriptor(descriptor) {}
    ~Descriptor() {
        if (m_descriptor >= 0) ::close(m_descriptor);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    [[nodiscard]] int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

// Each missing folder on the way is created accessible by its owner only. mkdir(2) takes the mode
// less the umask, which can only make it stricter.
void createMissingFolders(const QString &folder) {
    QStringList missing;
    for (QString current = QDir::cleanPath(folder); !QFileInfo::exists(current);) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        if (parent == current) break;
        current = parent;
    }
    for (const QString &path : std::as_const(missing)) {
        if (::mkdir(QFile::encodeName(path).constData(), S_IRWXU) != 0 && errno != EEXIST) return;
    }
}

QByteArray readWhole(int descriptor, off_t sizeHint) {
    QByteArray bytes;
    bytes.reserve(qsizetype(sizeHint) + 1);
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) fail(systemPreferencesReadFailedMessage);
        if (count == 0) return bytes;
        bytes.append(buffer, count);
    }
}

} // namespace

namespace {

template <typename Version> Version versionOf(const struct stat &status) {
    return Version{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

} // namespace

JsonFilePreferences::JsonFilePreferences(QString filePath, FileOperations *operations)
    : m_filePath(std::move(filePath))
    , m_encodedPath(QFile::encodeName(m_filePath))
    , m_operations(operations ? *operations : FileOperations::system()) {
    static std::once_flag fileSizeSignal;
    std::call_once(fileSizeSignal, ignoreFileSizeSignal);
}

QString JsonFilePreferences::currentUserFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quillmere/preferences.json");
}

QVariantHash JsonFilePreferences::readAll(const QString &prefix) {
    const std::lock_guard lock(m_mutex);
    const QVariantMap &entries = current();
    QVariantHash found;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (it.key().startsWith(prefix)) found.insert(it.key().mid(prefix.size()), *it);
    }
    return found;
}

const QVariantMap &JsonFilePreferences::current() {
    struct stat status {};
    if (::stat(m_encodedPath.constData(), &status) != 0) {
        // No file, or no folder for it (a file in its place): no entries yet.
        if (errno != ENOENT && errno != ENOTDIR) fail(systemPreferencesReadFailedMessage);
        m_version.reset();
        return m_entries.emplace();
    }
    // Skipping the read is safe: every writer of this file (this program, and the QSettings-based
    // version before it) puts a new file in place by a rename, so each write brings a new inode and
    // a new change time; an editor that rewrites the file in place changes its modification and
    // change times, kept to the nanosecond. A file with the same device, inode, size and both times
    // as when this object last read or wrote it therefore holds what it held then.
    if (m_entries && m_version && *m_version == versionOf<Version>(status)) return *m_entries;

    m_entries.reset();
    const Descriptor file(::open(m_encodedPath.constData(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        fail(systemPreferencesReadFailedMessage);
    // The version of the very file read, taken before reading it: a change made meanwhile shows as
    // a newer version at the next call, which reads again.
    const Version version = versionOf<Version>(status);
    const QByteArray bytes = readWhole(file.get(), status.st_size);
    std::optional<QVariantMap> entries = detail::parsePreferencesJson(bytes);
    if (!entries) fail(systemPreferencesFormatErrorMessage);
    m_version = version;
    return m_entries.emplace(std::move(*entries));
}

bool JsonFilePreferences::setString(const QString &name, const QString &value) {
    const std::lock_guard lock(m_mutex);
    createMissingFolders(QFileInfo(m_filePath).path());
    const Descriptor writers(m_operations.open(m_encodedPath + ".lock", O_RDWR | O_CREAT, S_IRUSR | S_IWUSR));
    if (writers.get() < 0) fail(systemPreferencesWriteFailedMessage);
    // Waits for a writer in another process, if any, to finish.
    int locked;
    do {
        locked = ::flock(writers.get(), LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) fail(systemPreferencesWriteFailedMessage);

    // Read under the lock, so the entries another process wrote last are kept. A file that cannot be
    // read would be replaced by one holding only this entry: refused instead.
    QVariantMap entries = current();
    removeAbandonedTemporaries();
    entries.insert(name, value);
    writeLocked(entries);
    return true;
}

void JsonFilePreferences::writeLocked(const QVariantMap &entries) {
    const QByteArray bytes = detail::formatPreferencesJson(entries);
    QByteArray temporary = m_encodedPath + ".XXXXXX";
    const Descriptor file(m_operations.createTemporary(temporary));
    if (file.get() < 0) fail(systemPreferencesWriteFailedMessage);
    const auto abandon = [&] {
        (void)m_operations.unlink(temporary);
        fail(systemPreferencesWriteFailedMessage);
    };
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t count =
            m_operations.write(file.get(), bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) abandon();
        written += count;
    }
    if (m_operations.fsync(file.get()) != 0) abandon();
    if (m_operations.rename(temporary, m_encodedPath) != 0) abandon();
    // Until the folder is on the disk, a power cut can bring the old file back. A failure here does
    // not fail the save: the new document is in place and every reader sees it, so a failure message
    // would be false, and saving again could not flush the folder either. It is only reported.
    const QString folder = QFileInfo(m_filePath).path();
    if (m_operations.syncFolder(QFile::encodeName(folder)) != 0) {
        // Taken at once: the first message of a process sets up the logging, whose own file
        // lookups leave an errno of their own.
        const int error = errno;
        qCWarning(lcStorage,
                  "the folder %s could not be flushed after a save (%s); a power cut may bring "
                  "back the notes saved before",
                  qPrintable(folder), qPrintable(qt_error_string(error)));
    }

    struct stat status {};
    if (::fstat(file.get(), &status) == 0)
        m_version = versionOf<Version>(status);
    else
        m_version.reset();
    m_entries = entries;
}

void JsonFilePreferences::removeAbandonedTemporaries() {
    // Named as the writes here name them, and as the QSettings-based version before named its own:
    // the file's name, a dot and six characters. Under the writers' lock no live writer has one.
    const QFileInfo file(m_filePath);
    static const QRegularExpression suffix(QStringLiteral("^\\.[A-Za-z0-9]{6}$"));
    const QStringList names = file.dir().entryList({file.fileName() + QStringLiteral(".??????")},
                                                   QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : names) {
        if (!suffix.match(entry.mid(file.fileName().size())).hasMatch()) continue;
        // One that stays is harmless: the next save tries again.
        const QString path = file.dir().filePath(entry);
        if (m_operations.unlink(QFile::encodeName(path)) != 0) {
            const int error = errno;
            qCWarning(lcStorage, "a file left by an interrupted save could not be removed: %s (%s)",
                      qPrintable(path), qPrintable(qt_error_string(error)));
        }
    }
}

} // namespace storage
