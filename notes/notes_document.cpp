/*
 * Turns a collection of notes into one compact JSON document and back. Parsing goes from size
 * limits to syntax, root shape, single notes and finally the collection rules, so each step builds
 * on the earlier ones.
 */
#include "notes_document.h"

#include "json_reader.h"
#include "json_value.h"
#include "json_writer.h"
#include "note_validation_exception.h"
#include "text.h"

#include <QSet>

namespace notes {

void appendNoteJson(JsonWriter &out, const Note &note);

void validateCollection(const NoteList &notes) {
    if (notes.size() > maxNoteCount) throwValidation(messages::tooManyNotes);
    QSet<QString> ids;
    ids.reserve(notes.size());
    for (const Note &note : notes) {
        const auto before = ids.size();
        ids.insert(note.id());
        // An insert that leaves the size unchanged met an equal id; case counts, so "A" and "a"
        // are different ids.
        if (ids.size() == before) throwValidation(messages::duplicateId);
    }
}

QString exportNotesJson(const NoteList &notes) {
    validateCollection(notes);
    qsizetype expected = 32;
    for (const Note &note : notes)
        expected += note.id().size() + note.title().size() + note.body().size() + 96 +
                    (note.url() ? note.url()->size() : 0);
    JsonWriter out(expected + expected / 16); // room for escapes
    out.ascii(u"{\"schemaVersion\":1,\"notes\":[");
    bool first = true;
    for (const Note &note : notes) {
        if (!first) out.ascii(u",");
        first = false;
        appendNoteJson(out, note);
    }
    out.ascii(u"]}");
    // Escapes make the exact size known only after writing.
    if (out.utf8Size() > maxDocumentBytes) throwValidation(messages::documentTooLarge);
    return out.take();
}

NoteList parseNotesJson(const QString &text) {
    // The cheap length test runs first. 700,000 Hangul syllables pass it but fail the second, at
    // 2,100,000 bytes.
    if (text.size() > maxDocumentCodeUnits || utf8Length(text) > maxDocumentBytes)
        throwValidation(messages::inputTooLarge);
    JsonValue root;
    try {
        root = readNotesDocumentJson(text, maxNoteCount);
    } catch (const JsonSyntaxError &) {
        throwValidation(messages::invalidJson);
    }
    const JsonValue *version = root.type() == JsonType::Object ? root.member(u"schemaVersion") : nullptr;
    const JsonValue *array = root.type() == JsonType::Object ? root.member(u"notes") : nullptr;
    if (!version || version->type() != JsonType::Number || version->integer() != 1 || !array ||
        array->type() != JsonType::Array)
        throwValidation(messages::wrongRoot);
    // Checked before the loop, so an oversized array reports its count and not a fault in one
    // note.
    if (array->elementCount() > maxNoteCount) throwValidation(messages::tooManyNotes);
    NoteList notes;
    notes.reserve(array->elementCount());
    for (const JsonValue &element : array->elements())
        notes.append(Note::fromJson(element));
    // Finds ids that became equal by trimming, such as "a" and " a ".
    validateCollection(notes);
    return notes;
}

} // namespace notes
