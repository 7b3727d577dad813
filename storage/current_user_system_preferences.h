#pragma once

#include "system_preferences.h"

#include <QSettings>

#include <memory>

namespace storage {

// The platforms whose stores differ.
enum class StorePlatform { MacOS, OtherUnix };

// The current user's store on `platform`: on macOS the application's standard user defaults
// (SettingsSystemPreferences, in `macFormat`, which only tests change), elsewhere
// JsonFilePreferences on JsonFilePreferences::currentUserFilePath(). The one place the choice is
// made, so that a test can make it for either platform.
[[nodiscard]] std::shared_ptr<SystemPreferences>
systemPreferencesFor(StorePlatform platform, QSettings::Format macFormat = QSettings::NativeFormat);

// The current user's store on the platform the program runs on.
[[nodiscard]] std::shared_ptr<SystemPreferences> currentUserSystemPreferences();

} // namespace storage
