/*
 * Keeps a note's fields in one shared constant block, checks them in the constructor, and converts
 * a note to and from JSON. fromJson checks only the JSON's shape and then calls the public
 * constructor, so decoded notes meet the same field rules as others. Searching folds the note and
 * the query with the same function, and the folded note text lives in the shared block, so copies
 * reuse it.
 */
#include "note.h"

#include "json_value.h"
#include "json_writer.h"
#include "note_validation_exception.h"
#include "text.h"
#include "timestamp.h"

#include <mutex>

namespace notes {

// The once_flag makes this class non-copyable, so copies of a Note can only share a block, not
// detach from it.
class Note::Data : public QSharedData {
public:
    QString id;
    QString title;
    QString body;
    std::optional<QString> url;
    Instant updatedAt;

    // What the note is searched by, lower-cased once on the first search: notes never change,
    // and lower-casing every note on every keystroke would cost more than a frame.
    const QString &searchText() const {
        // Copies may be searched from several threads at once: one builds the text while the
        // others wait, and later calls only read it.
        std::call_once(m_searchOnce, [this] {
            m_searchText = foldCase(title + u'\n' + body + u'\n' + url.value_or(QString()));
        });
        return m_searchText;
    }

    static QString foldCase(const QString &text);

private:
    mutable std::once_flag m_searchOnce;
    mutable QString m_searchText;
};

namespace {

// Scripts without case (Hangul, CJK ideographs, kana, punctuation) need no table look-up.
bool isCaseless(char16_t c) {
    // The last range stops at U+FF20 because the full-width Latin letters, which have case, start
    // at U+FF21.
    return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3000 && c <= 0x30FF) ||
           (c >= 0x3130 && c <= 0x318F) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x2000 && c <= 0x206F) ||
           (c >= 0xFF01 && c <= 0xFF20);
}

} // namespace

QString Note::Data::foldCase(const QString &text) {
    // Each character is lowered on its own, so the lowered text of a field is always found in the
    // lowered text of the whole note; an unpaired surrogate stays as it is.
    QString out(text.size(), Qt::Uninitialized);
    // The buffer starts uninitialised, so each branch has to write dst[i], and the pair branch
    // dst[i + 1] too.
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    const char16_t *src = QStringView(text).utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = src[i];
        if (c < 0x80) {
            dst[i] = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
        } else if (isCaseless(c)) {
            dst[i] = c;
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(src[i + 1])) {
            // For example, D801 DC00 (U+10400) becomes D801 DC28 (U+10428).
            const char32_t lower = QChar::toLower(QChar::surrogateToUcs4(c, src[i + 1]));
            // Simple case mappings keep a character in its plane, so the length never changes.
            dst[i] = QChar::highSurrogate(lower);
            dst[i + 1] = QChar::lowSurrogate(lower);
            ++i;
        } else if (QChar::isSurrogate(c)) {
            dst[i] = c;
        } else {
            dst[i] = char16_t(QChar::toLower(char32_t(c)));
        }
    }
    return out;
}

Note::Note(QString id, QString title, QString body, std::optional<QString> url, Instant updatedAt) {
    auto data = new Data;
    d = data; // owned from here on, also when a check below throws
    data->id = trimmed(id);
    data->title = trimmed(title);
    data->body = std::move(body);
    if (url) {
        QString link = trimmed(*url);
        if (!link.isEmpty()) data->url = std::move(link);
    }
    data->updatedAt = updatedAt;

    // The limits count trimmed text: 200 letters with spaces around them pass, 201 letters fail.
    // The order of the checks decides which message a note with several faults gets.
    if (data->id.isEmpty() || data->id.size() > maxIdCodeUnits) throwValidation(messages::idEmptyOrTooLong);
    if (data->title.size() > maxTitleCodeUnits) throwValidation(messages::titleTooLong);
    if (data->title.isEmpty() && !data->url && trimmed(QStringView(data->body)).isEmpty())
        throwValidation(messages::noteEmpty);
    if (data->body.size() > maxBodyCodeUnits) throwValidation(messages::bodyTooLong);
    if (data->url && !isValidNoteUrl(*data->url)) throwValidation(messages::urlInvalid);
}

// Defaulted here because releasing the data needs the complete Data type. Move construction leaves
// the source without data, so its accessors must not be called afterwards.
Note::Note(const Note &other) = default;
Note::Note(Note &&other) noexcept = default;
Note &Note::operator=(const Note &other) = default;
Note &Note::operator=(Note &&other) noexcept = default;
Note::~Note() = default;

const QString &Note::id() const {
    return d->id;
}
const QString &Note::title() const {
    return d->title;
}
const QString &Note::body() const {
    return d->body;
}
const std::optional<QString> &Note::url() const {
    return d->url;
}
Instant Note::updatedAt() const {
    return d->updatedAt;
}

bool Note::matches(const QString &query) const {
    if (query.isEmpty()) return true;
    // A match may cross fields: title "Foo" and body "Bar" give "foo\nbar\n", which contains the
    // folded form of "O\nB".
    return d->searchText().contains(Data::foldCase(query));
}

void appendNoteJson(JsonWriter &out, const Note &note) {
    out.ascii(u"{\"id\":");
    out.string(note.id());
    out.ascii(u",\"title\":");
    out.string(note.title());
    out.ascii(u",\"body\":");
    out.string(note.body());
    // A note without a link gets no url member, which fromJson reads back as no link.
    if (note.url()) {
        out.ascii(u",\"url\":");
        out.string(*note.url());
    }
    out.ascii(u",\"updatedAt\":\"");
    QString stamp;
    // Throws for an instant outside the years 0000 to 9999, so toJson and the export can fail
    // here.
    appendTimestamp(stamp, note.updatedAt());
    out.ascii(stamp);
    out.ascii(u"\"}");
}

QString Note::toJson() const {
    // Names, punctuation, quotes and the longest timestamp take 81 characters, so 96 covers them;
    // a url or escapes come on top.
    JsonWriter out(id().size() + title().size() + body().size() + 96);
    appendNoteJson(out, *this);
    return out.take();
}

Note Note::fromJson(const JsonValue &value) {
    auto stringMember = [&](QStringView key) -> const QString & {
        const JsonValue *member = value.member(key);
        if (!member || !member->isString()) throwValidation(messages::noteShape);
        return member->string();
    };
    if (value.type() != JsonType::Object) throwValidation(messages::noteShape);
    const QString &id = stringMember(u"id");
    const QString &title = stringMember(u"title");
    const QString &body = stringMember(u"body");
    const QString &updatedAt = stringMember(u"updatedAt");
    std::optional<QString> url;
    // Unlike the other members, url may be absent, but a null or a number is refused. A blank
    // string passes and the constructor drops it.
    if (const JsonValue *member = value.member(u"url")) {
        if (!member->isString()) throwValidation(messages::noteShape);
        url = member->string();
    }
    const Instant instant = parseTimestamp(updatedAt);
    return Note(id, title, body, std::move(url), instant);
}

} // namespace notes
