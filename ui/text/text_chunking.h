#pragma once

#include <QStringView>

namespace ui {

// Where the chunks of a long plain text begin and end (see TextChunks). A chunk's end is a
// function of the text from its start on: the chunks of a text reached by any sequence of edits
// are those of the same text given whole.

// Longest chunk in code units (one more when a "\r\n" whose "\r" is the last unit that fits ends it).
inline constexpr qsizetype maximumChunkLength = 2048;

// The end of the chunk that starts at `start` of `text`, and the code units of the line break that
// ends it (0 when a paragraph longer than a chunk is split there, 1 or 2 for "\r\n"). It ends
// after a line break where it can; a paragraph longer than a chunk is split, preferably after a
// break opportunity close to the chunk's end and otherwise between two user-perceived characters.
// It reads the text up to `start + maximumChunkLength` only.
struct ChunkBounds {
    qsizetype end = 0;
    int breakLength = 0;
};
[[nodiscard]] ChunkBounds chunkBoundsFrom(QStringView text, qsizetype start);

// The code units of the line break that starts at `i` (2 for "\r\n", else 1).
[[nodiscard]] int lineBreakLengthAt(QStringView text, qsizetype i);

// A position between the two halves of a "\r\n" or of a surrogate pair is no place to split or
// to put the cursor.
[[nodiscard]] bool splitsUnit(QStringView text, qsizetype position);

} // namespace ui
