#include "settings_system_preferences.h"

#include "abandoned_writes.h"
#include "folder_sync.h"
#include "private_file.h"
#include "settings_json_format.h"
#include "storage_error.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <csignal>
#include <mutex>
#include <optional>

namespace storage {
namespace {

#ifdef Q_OS_MACOS
// QSettings turns these into the defaults domain "org.quillmere.Quillmere", the bundle identifier
// of the program, so the entries land in its standard user defaults (inside the sandbox container
// when sandboxed).
constexpr auto macOrganizationDomain = "quillmere.org";
constexpr auto macApplicationName = "Quillmere";
#endif

[[noreturn]] void throwUnreadable(bool damaged) {
    throw StorageError(QString::fromUtf16(damaged ? settingsFormatErrorMessage : settingsReadFailedMessage));
}

void throwIfUnreadable(const QSettings &settings) {
    if (settings.status() != QSettings::NoError) throwUnreadable(settings.status() == QSettings::FormatError);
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

} // namespace

std::shared_ptr<SettingsSystemPreferences> SettingsSystemPreferences::forCurrentUser() {
#ifdef Q_OS_MACOS
    return std::shared_ptr<SettingsSystemPreferences>(new SettingsSystemPreferences());
#else
    return std::make_shared<SettingsSystemPreferences>(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/Quillmere/preferences.json"));
#endif
}

SettingsSystemPreferences::SettingsSystemPreferences(QString filePath)
    : m_filePath(std::move(filePath)) {
    static std::once_flag fileSizeSignal;
    std::call_once(fileSizeSignal, ignoreFileSizeSignal);
}

std::unique_ptr<QSettings> SettingsSystemPreferences::openReadable() const {
    if (!m_filePath.isEmpty()) {
        const detail::FileCondition condition = detail::jsonSettingsFileCondition(m_filePath);
        if (condition != detail::FileCondition::Readable)
            throwUnreadable(condition == detail::FileCondition::Damaged);
    }
    auto settings = open();
    throwIfUnreadable(*settings);
    return settings;
}

std::unique_ptr<QSettings> SettingsSystemPreferences::open() const {
    std::unique_ptr<QSettings> settings;
#ifdef Q_OS_MACOS
    if (m_filePath.isEmpty())
        settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                               QString::fromLatin1(macOrganizationDomain),
                                               QString::fromLatin1(macApplicationName));
#endif
    if (!settings) settings = std::make_unique<QSettings>(m_filePath, detail::jsonSettingsFormat());
    settings->setFallbacksEnabled(false);
    settings->setAtomicSyncRequired(true);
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
    // Every file the write creates is private, the lock files among them. Declared first, so that it
    // also covers the QSettings below, which writes again when destroyed with a change pending.
    const detail::PrivateFileMask privateFiles;
    if (!m_filePath.isEmpty()) {
        detail::createPrivateFile(m_filePath);
        detail::clearAbandonedWrites(m_filePath);
    }
    // A store that could not be read would be rewritten with only this entry: refuse instead.
    const auto settings = openReadable();

    const std::optional<QVariant> previous =
        settings->contains(name) ? std::optional<QVariant>(settings->value(name)) : std::nullopt;
    settings->setValue(name, value);
    settings->sync();
    if (settings->status() == QSettings::NoError) {
        // The new document has replaced the old one by a rename; until the folder is on the disk, a
        // power cut can bring the old one back. A failure here does not fail the save: the new
        // document is in place and every reader sees it, so a failure message would be false, and
        // saving again could not flush the folder either.
        if (!m_filePath.isEmpty()) (void)detail::syncFolder(QFileInfo(m_filePath).path());
        return true;
    }

    // QSettings keeps an unwritten change in its per-process cache of the file, would show it to
    // the next reader and write it out with the next change. Put the stored value back.
    if (previous)
        settings->setValue(name, *previous);
    else
        settings->remove(name);
    throw StorageError(QString::fromUtf16(settingsWriteFailedMessage));
}

} // namespace storage
