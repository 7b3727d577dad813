#pragma once

#include "system_preferences.h"

#include <QVariantMap>

#include <mutex>
#include <optional>

#include <sys/stat.h>

namespace storage {

class FileOperations;

// The system side of the preferences in one JSON file (its format: json_file_preferences_format.h).
//
// A read takes the file in one read and one parse. A write makes a new file beside it (created
// exclusively, mode 0600), writes and fsyncs it, renames it over the old one and fsyncs the folder,
// so the file always holds either the previous or the new entries, and the new ones outlast a power
// cut once the write has succeeded. Missing folders are created with mode 0700. Writers take an
// flock on "<file>.lock", which is never removed: the system releases the lock when its holder ends,
// however it ends, so nothing a killed writer leaves can hold up the next one. Under that lock the
// next write removes the temporary files of writers that died. Nothing changes the process's umask.
//
// A file that cannot be read or is damaged is refused by reads and writes alike, so it is never
// written over. The first store made in the process ignores SIGXFSZ (unless the program handles it),
// so that a write beyond the file size limit fails instead of ending the program.
//
// Safe to call from any thread; calls on one object take turns.
class JsonFilePreferences final : public SystemPreferences {
public:
    explicit JsonFilePreferences(QString filePath, FileOperations *operations = nullptr);

    [[nodiscard]] QVariantHash readAll(const QString &prefix) override;
    [[nodiscard]] bool setString(const QString &name, const QString &value) override;

    [[nodiscard]] const QString &filePath() const { return m_filePath; }

    // The current user's file: "Quillmere/preferences.json" in the user's configuration folder
    // (XDG_CONFIG_HOME, by default ~/.config).
    [[nodiscard]] static QString currentUserFilePath();

private:
    // What tells one version of the file from another without reading it.
    struct Version {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        timespec changed{};
        friend bool operator==(const Version &a, const Version &b) {
            return a.device == b.device && a.inode == b.inode && a.size == b.size &&
                   a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec &&
                   a.changed.tv_sec == b.changed.tv_sec && a.changed.tv_nsec == b.changed.tv_nsec;
        }
    };

    // The file's entries as they are now, read again only when the file has changed since this
    // object last read or wrote it. Throws StorageError when it cannot be read or is damaged.
    const QVariantMap &current();
    void writeLocked(const QVariantMap &entries);
    void removeAbandonedTemporaries();

    QString m_filePath;
    QByteArray m_encodedPath;
    FileOperations &m_operations;
    std::mutex m_mutex;
    // The entries as this object last read or wrote them, and the file's version then; no version
    // when the file was missing.
    std::optional<QVariantMap> m_entries;
    std::optional<Version> m_version;
};

} // namespace storage
