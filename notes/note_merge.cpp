/*
 * Merges two note lists by id: existing notes keep their places, newer incoming versions replace
 * them, and unknown ids go to the end in incoming order.
 */
#include "notes_document.h"

#include <QHash>

namespace notes {

void validateCollection(const NoteList &notes);

NoteList mergeNotes(const NoteList &existing, const NoteList &incoming) {
    validateCollection(existing);
    validateCollection(incoming);
    NoteList merged = existing;
    QHash<QString, qsizetype> position;
    position.reserve(existing.size() + incoming.size());
    for (qsizetype i = 0; i < existing.size(); ++i)
        position.insert(existing[i].id(), i);
    for (const Note &note : incoming) {
        const auto found = position.constFind(note.id());
        if (found == position.cend()) {
            // Taken before the append, while size() is still the index the note will get.
            position.insert(note.id(), merged.size());
            merged.append(note);
        } else if (note.updatedAt() > merged[*found].updatedAt()) {
            // Reached only by a strictly newer note; at equal times the existing one stays.
            merged[*found] = note;
        }
    }
    // Checks the merged collection against the limits of a document about to be written.
    (void)exportNotesJson(merged);
    return merged;
}

} // namespace notes
