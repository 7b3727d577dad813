/*
 * Reads and writes a JSON settings file through QSettings, using a custom format whose two
 * callbacks convert between one JSON object and a settings map. Reading first parses the file
 * directly, then lets QSettings load it again and copies out its entries. Writing skips that check
 * and relies on the QSettings status.
 */
#include "qsettings_json_format.h"

#include <QFile>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace qsettingsoracle {
namespace {

bool readJson(QIODevice &device, QSettings::SettingsMap &map) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(device.readAll(), &error);
    // Valid JSON with another root, such as [], is refused too, and map stays unassigned.
    if (error.error != QJsonParseError::NoError || !document.isObject()) return false;
    map = document.object().toVariantMap();
    return true;
}

bool writeJson(QIODevice &device, const QSettings::SettingsMap &map) {
    const QByteArray bytes = QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Indented);
    return device.write(bytes) == bytes.size();
}

} // namespace

FileCondition jsonSettingsFileCondition(const QString &path) {
    QFile file(path);
    if (!file.exists()) return FileCondition::Readable;
    if (!file.open(QIODevice::ReadOnly)) return FileCondition::CannotRead;
    // Zero bytes would fail to parse, so they are accepted before readJson; a file of only spaces
    // still counts as damaged.
    if (file.size() == 0) return FileCondition::Readable;
    QSettings::SettingsMap ignored;
    return readJson(file, ignored) ? FileCondition::Readable : FileCondition::Damaged;
}

QSettings::Format jsonSettingsFormat() {
    // Registered once per process, since each registerFormat call takes another of QSettings'
    // limited custom format slots.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson, Qt::CaseSensitive);
    return format;
}

std::optional<QVariantMap> readThroughQSettings(const QString &path) {
    if (jsonSettingsFileCondition(path) != FileCondition::Readable) return std::nullopt;
    QSettings settings(path, jsonSettingsFormat());
    settings.setFallbacksEnabled(false);
    if (settings.status() != QSettings::NoError) return std::nullopt;
    QVariantMap entries;
    const QStringList names = settings.allKeys();
    // Lookup folds slashes: "/a//b/" is sought as "a/b", so that name is kept with an invalid
    // value.
    for (const QString &name : names)
        entries.insert(name, settings.value(name));
    return entries;
}

bool writeThroughQSettings(const QString &path, const QString &name, const QString &value) {
    QSettings settings(path, jsonSettingsFormat());
    settings.setFallbacksEnabled(false);
    settings.setAtomicSyncRequired(true);
    settings.setValue(name, value);
    // setValue changes only memory; syncing first lets status reflect the write.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace qsettingsoracle
