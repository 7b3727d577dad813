#pragma once

#include "system_preferences.h"

#include <memory>

class QSettings;

namespace storage {

inline constexpr auto settingsReadFailedMessage = u"설정 저장소를 읽지 못했습니다.";
inline constexpr auto settingsFormatErrorMessage = u"설정 저장소의 형식이 올바르지 않습니다.";
inline constexpr auto settingsWriteFailedMessage = u"설정 저장소에 쓰지 못했습니다.";

// The system side of the preferences on QSettings. Every call opens its own QSettings, because a
// QSettings object must not be shared between threads while distinct objects on the same store may
// be used from any thread.
class SettingsSystemPreferences final : public SystemPreferences {
public:
    // The current user's store. On macOS: the application's standard user defaults. Elsewhere:
    // "Quillmere/preferences.json" in the user's configuration folder (XDG_CONFIG_HOME, by default
    // ~/.config).
    [[nodiscard]] static std::shared_ptr<SettingsSystemPreferences> forCurrentUser();

    // A store kept in the given file. Missing folders are created readable by the owner only, and
    // the file itself, like the lock files beside it, is created with mode 0600 before anything is
    // written to it; a write replaces the file atomically, so the file always holds either the
    // previous or the new entries, and flushes the folder so that the new ones outlast a power cut.
    // The first store made in the process ignores SIGXFSZ (unless the program handles it), so that
    // a write beyond the file size limit fails instead of ending the program.
    explicit SettingsSystemPreferences(QString filePath);

    [[nodiscard]] QVariantHash readAll(const QString &prefix) override;
    [[nodiscard]] bool setString(const QString &name, const QString &value) override;

    // The file behind the store; empty for the macOS user defaults.
    [[nodiscard]] const QString &filePath() const { return m_filePath; }

private:
    SettingsSystemPreferences() = default;

    [[nodiscard]] std::unique_ptr<QSettings> open() const;
    // Opens the store and throws StorageError when it cannot be read or is damaged.
    [[nodiscard]] std::unique_ptr<QSettings> openReadable() const;

    QString m_filePath;
};

} // namespace storage
