#pragma once

#include <QSettings>
#include <QString>
#include <QVariantHash>

#include <memory>

namespace storage {

// The system side of the preferences: a per-user key-value store that outlives the process.
// Both calls block on I/O and are only ever made from the storage worker thread, never from the UI
// thread; an implementation must allow them from any thread.
class SystemPreferences {
public:
    virtual ~SystemPreferences() = default;

    // Every entry whose name begins with prefix, with the prefix removed from the names. Throws
    // StorageError when the store cannot be read.
    [[nodiscard]] virtual QVariantHash readAll(const QString &prefix) = 0;
    // Stores the string under the full name. False when the store declined the value; throws
    // StorageError when the write could not be carried out. After either failure the store still
    // holds what it held before.
    [[nodiscard]] virtual bool setString(const QString &name, const QString &value) = 0;

protected:
    SystemPreferences() = default;
    SystemPreferences(const SystemPreferences &) = default;
    SystemPreferences &operator=(const SystemPreferences &) = default;
};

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
