#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QVariantMap>

#include <optional>

namespace storage::detail {

// The format of the file JsonFilePreferences keeps the preferences in: one JSON object of full entry
// names to values, written indented, four spaces a level, one member a line, as it has always been
// written.
//
// Reads the file's bytes in one strict pass. Judges a file damaged (nullopt) exactly where
// QJsonDocument::fromJson fails or finds no object, which is how the file has always been judged:
// an empty file holds no entries; a byte-order mark is skipped, at the start of the file and at
// the start of a string without escapes; of repeated names the last counts.
// String values come back as QString, decoded once. Any other value is kept as
// QJsonValue::toVariant() gives it, so that a write keeps it and a read of it as text fails as a
// value of another type. Names are taken as written (QSettings listed a name with a leading,
// trailing or doubled slash but gave no value for it).
[[nodiscard]] std::optional<QVariantMap> parsePreferencesJson(QByteArrayView bytes);

// The file for these entries, byte for byte what QJsonDocument::toJson(Indented) writes for them.
[[nodiscard]] QByteArray formatPreferencesJson(const QVariantMap &entries);

} // namespace storage::detail
