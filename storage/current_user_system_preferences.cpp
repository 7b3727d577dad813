/*
 * Turns the build's platform into an ordinary argument, so both branches compile everywhere, and
 * makes a new store on each call.
 */
#include "current_user_system_preferences.h"

#include "json_file_preferences.h"
#include "settings_system_preferences.h"

namespace storage {

std::shared_ptr<SystemPreferences> systemPreferencesFor(StorePlatform platform, QSettings::Format macFormat) {
    if (platform == StorePlatform::MacOS) return std::make_shared<SettingsSystemPreferences>(macFormat);
    // `macFormat` has no effect here; stores from separate calls share the file but not the cached
    // entries or mutex.
    return std::make_shared<JsonFilePreferences>(JsonFilePreferences::currentUserFilePath());
}

std::shared_ptr<SystemPreferences> currentUserSystemPreferences() {
#ifdef Q_OS_MACOS
    return systemPreferencesFor(StorePlatform::MacOS);
#else
    return systemPreferencesFor(StorePlatform::OtherUnix);
#endif
}

} // namespace storage
