#pragma once

#include "instant.h"

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QString>

#include <optional>

namespace notes {

class JsonValue;

// The field lengths of a note in UTF-16 code units, the unit the record measures in: a Hangul
// syllable or a Latin letter counts one, a character outside the Basic Multilingual Plane two.
inline constexpr qsizetype maxIdCodeUnits = 200;
inline constexpr qsizetype maxTitleCodeUnits = 200;
inline constexpr qsizetype maxBodyCodeUnits = 20000;
inline constexpr qsizetype maxUrlCodeUnits = 2048;

// One note. Immutable: every rule is checked when it is built, and copies share one body of data,
// so old and new collections can hold the same note at no cost.
class Note {
public:
    // Trims id, title and url (a blank url means no link); keeps body and updatedAt as given.
    // Throws NoteValidationException with the message of the first rule that fails.
    Note(QString id, QString title, QString body, std::optional<QString> url, Instant updatedAt);
    Note(const Note &other);
    Note(Note &&other) noexcept;
    Note &operator=(const Note &other);
    Note &operator=(Note &&other) noexcept;
    ~Note();

    [[nodiscard]] const QString &id() const;
    [[nodiscard]] const QString &title() const;
    [[nodiscard]] const QString &body() const;
    [[nodiscard]] const std::optional<QString> &url() const;
    [[nodiscard]] Instant updatedAt() const;

    // True when the lower-cased query occurs in "title\nbody\nurl", lower-cased. Never throws.
    [[nodiscard]] bool matches(const QString &query) const;

    // The note as a compact JSON object in the document's member order.
    [[nodiscard]] QString toJson() const;
    // Builds a note from one decoded element of the document's "notes" array.
    [[nodiscard]] static Note fromJson(const JsonValue &value);

    class Data;

private:
    QExplicitlySharedDataPointer<const Data> d;
};

using NoteList = QList<Note>;

// The link test used by Note and by the editor's link field. Expects trimmed text; never throws.
[[nodiscard]] bool isValidNoteUrl(const QString &text);

} // namespace notes
