/*
 * Gives QSettings a JSON reader and writer, and judges a file with that same reader. Content that
 * does not parse, or whose root is not an object, makes the read fail and counts as damaged.
 */
#include "settings_json_format.h"

#include <QFile>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace storage::detail {
namespace {

bool readJson(QIODevice &device, QSettings::SettingsMap &map) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(device.readAll(), &error);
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
    // Zero bytes are not a JSON document, so readJson would report an empty file as damaged.
    if (file.size() == 0) return FileCondition::Readable;
    QSettings::SettingsMap ignored;
    return readJson(file, ignored) ? FileCondition::Readable : FileCondition::Damaged;
}

QSettings::Format jsonSettingsFormat() {
    // Registered once, on the first call: every registerFormat call takes another of the few
    // custom formats QSettings allows.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson, Qt::CaseSensitive);
    return format;
}

} // namespace storage::detail
