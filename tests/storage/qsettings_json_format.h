#pragma once

#include <QSettings>
#include <QVariantMap>

#include <optional>

// How the preferences file was read and written before JsonFilePreferences: through QSettings, in a
// QSettings file format of JSON, after a check of the file with QJsonDocument. Kept as the oracle
// that the new reader and writer are held to.
namespace qsettingsoracle {

// A QSettings file format that holds the entries as one JSON object (names to values).
[[nodiscard]] QSettings::Format jsonSettingsFormat();

enum class FileCondition { Readable, CannotRead, Damaged };

// Whether QSettings could read the file in that format: a missing or empty file is readable. The
// check read the file itself, because QSettings reports a damaged file only to the first QSettings
// that reads it in the process.
[[nodiscard]] FileCondition jsonSettingsFileCondition(const QString &path);

// Every entry as the QSettings-based store read it from the file, under its full name; none when
// the store refused the file as unreadable or damaged. Give each call a file name of its own:
// QSettings keeps what it read of a file by name.
[[nodiscard]] std::optional<QVariantMap> readThroughQSettings(const QString &path);

// Stores one more entry in the file as the QSettings-based store did.
[[nodiscard]] bool writeThroughQSettings(const QString &path, const QString &name, const QString &value);

} // namespace qsettingsoracle
