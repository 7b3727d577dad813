#pragma once

#include "system_preferences.h"

#include <QSettings>

#include <memory>

namespace storage {

// The system side of the preferences on macOS: the application's standard user defaults, through
// QSettings. Every call opens its own QSettings, because a QSettings object must not be shared
// between threads while distinct objects on the same store may be used from any thread. The
// format is the one thing macOS decides: its native format is the user defaults; elsewhere the
// same code runs over QSettings' INI files (in the folder QSettings::setPath gives the user
// scope), which is how it is built and tested on Linux.
class SettingsSystemPreferences final : public SystemPreferences {
public:
    explicit SettingsSystemPreferences(QSettings::Format format = QSettings::NativeFormat)
        : m_format(format) {}

    [[nodiscard]] QVariantHash readAll(const QString &prefix) override;
    [[nodiscard]] bool setString(const QString &name, const QString &value) override;

private:
    [[nodiscard]] std::unique_ptr<QSettings> open() const;
    // Opens the store and throws StorageError when it cannot be read or is damaged.
    [[nodiscard]] std::unique_ptr<QSettings> openReadable() const;

    QSettings::Format m_format;
};

} // namespace storage
