#include "settings_system_preferences.h"

#include "storage_error.h"

#include <QSettings>

#include <optional>

namespace storage {
namespace {

// QSettings turns these into the defaults domain "org.quillmere.Quillmere", the bundle identifier
// of the program, so the entries land in its standard user defaults (inside the sandbox container
// when sandboxed).
constexpr auto macOrganizationDomain = "quillmere.org";
constexpr auto macApplicationName = "Quillmere";

} // namespace

std::unique_ptr<QSettings> SettingsSystemPreferences::open() const {
    auto settings = std::make_unique<QSettings>(m_format, QSettings::UserScope,
                                                QString::fromLatin1(macOrganizationDomain),
                                                QString::fromLatin1(macApplicationName));
    settings->setFallbacksEnabled(false);
    return settings;
}

std::unique_ptr<QSettings> SettingsSystemPreferences::openReadable() const {
    auto settings = open();
    if (settings->status() != QSettings::NoError)
        throw StorageError(QString::fromUtf16(settings->status() == QSettings::FormatError
                                                  ? systemPreferencesFormatErrorMessage
                                                  : systemPreferencesReadFailedMessage));
    return settings;
}

QVariantHash SettingsSystemPreferences::readAll(const QString &prefix) {
    const auto settings = openReadable();
    QVariantHash entries;
    const QStringList names = settings->allKeys();
    for (const QString &name : names) {
        if (name.startsWith(prefix)) entries.insert(name.mid(prefix.size()), settings->value(name));
    }
    return entries;
}

bool SettingsSystemPreferences::setString(const QString &name, const QString &value) {
    const auto settings = openReadable();
    const std::optional<QVariant> previous =
        settings->contains(name) ? std::optional<QVariant>(settings->value(name)) : std::nullopt;
    settings->setValue(name, value);
    settings->sync();
    if (settings->status() == QSettings::NoError) return true;

    // QSettings keeps an unwritten change in its per-process cache of the store, would show it to
    // the next reader and write it out with the next change. Put the stored value back.
    if (previous)
        settings->setValue(name, *previous);
    else
        settings->remove(name);
    throw StorageError(QString::fromUtf16(systemPreferencesWriteFailedMessage));
}

} // namespace storage
