#pragma once

#include "system_preferences.h"

#include <memory>

class QSettings;

namespace storage {

// The system side of the preferences on macOS: the application's standard user defaults, through
// QSettings. Every call opens its own QSettings, because a QSettings object must not be shared
// between threads while distinct objects on the same store may be used from any thread.
class SettingsSystemPreferences final : public SystemPreferences {
public:
    SettingsSystemPreferences() = default;

    [[nodiscard]] QVariantHash readAll(const QString &prefix) override;
    [[nodiscard]] bool setString(const QString &name, const QString &value) override;

private:
    [[nodiscard]] static std::unique_ptr<QSettings> open();
    // Opens the store and throws StorageError when it cannot be read or is damaged.
    [[nodiscard]] static std::unique_ptr<QSettings> openReadable();
};

} // namespace storage
