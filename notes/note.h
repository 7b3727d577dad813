#pragma once

#include "instant.h"

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QString>

#include <optional>

namespace notes {

class JsonValue;

inline constexpr qsizetype maxIdLength = 200;
inline constexpr qsizetype maxTitleLength = 200;
inline constexpr qsizetype maxBodyLength = 20000;
inline constexpr qsizetype maxUrlLength = 2048;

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
