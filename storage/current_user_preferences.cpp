/*
 * Picks the preferences store at compile time: the settings-based one on macOS, elsewhere a JSON
 * file at the current user's path.
 */
#include "system_preferences.h"

#ifdef Q_OS_MACOS
#include "settings_system_preferences.h"
#else
#include "json_file_preferences.h"
#endif

namespace storage {

std::shared_ptr<SystemPreferences> currentUserSystemPreferences() {
#ifdef Q_OS_MACOS
    return std::make_shared<SettingsSystemPreferences>();
#else
    return std::make_shared<JsonFilePreferences>(JsonFilePreferences::currentUserFilePath());
#endif
}

} // namespace storage
