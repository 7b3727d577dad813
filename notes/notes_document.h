#pragma once

#include "note.h"

namespace notes {

inline constexpr qsizetype maxNotes = 1000;
inline constexpr qsizetype maxDocumentBytes = 2097152;

// The collection as the compact document. Throws NoteValidationException.
[[nodiscard]] QString exportNotesJson(const NoteList &notes);
// A document back into a collection, every rule checked. Throws NoteValidationException.
[[nodiscard]] NoteList parseNotesJson(const QString &text);
// Merges incoming into existing by id; a later updatedAt wins, a tie keeps the existing note.
[[nodiscard]] NoteList mergeNotes(const NoteList &existing, const NoteList &incoming);

} // namespace notes
