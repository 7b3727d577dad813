#pragma once

#include "note.h"

namespace notes {

// Notes in one collection.
inline constexpr qsizetype maxNoteCount = 1000;
// The document in bytes of its UTF-8 encoding (2 MiB).
inline constexpr qsizetype maxDocumentBytes = 2097152;
// A text handed to the reader with more UTF-16 code units than this is refused before it is
// encoded: no code unit encodes in less than one byte.
inline constexpr qsizetype maxDocumentCodeUnits = maxDocumentBytes;

// The collection as the compact document. Throws NoteValidationException.
[[nodiscard]] QString exportNotesJson(const NoteList &notes);
// A document back into a collection, every rule checked. Throws NoteValidationException.
[[nodiscard]] NoteList parseNotesJson(const QString &text);
// Merges incoming into existing by id; a later updatedAt wins, a tie keeps the existing note.
[[nodiscard]] NoteList mergeNotes(const NoteList &existing, const NoteList &incoming);

} // namespace notes
