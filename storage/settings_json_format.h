#pragma once

#include <QSettings>

namespace storage::detail {

// A QSettings file format that holds the entries as one JSON object (names to values).
// QSettings' own INI writer ignores a short write: on a full disk or an exceeded file-size limit it
// commits a truncated file and reports success. This format's writer checks that every byte was
// written, so a failed write leaves the previous file in place and reports an error.
[[nodiscard]] QSettings::Format jsonSettingsFormat();

enum class FileCondition { Readable, CannotRead, Damaged };

// Whether QSettings can read the file in that format: a missing or empty file is readable. Checked
// by reading the file itself, because QSettings reports a damaged file only to the first QSettings
// that reads it in the process; later ones see no error and no entries until the file changes.
[[nodiscard]] FileCondition jsonSettingsFileCondition(const QString &path);

} // namespace storage::detail
