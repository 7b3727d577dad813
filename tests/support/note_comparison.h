#pragma once

#include "notes/note.h"

#include <QString>

namespace testsupport {

// Empty when both collections hold the same notes in the same order, field for field (updatedAt to
// the microsecond); otherwise the first difference, for a failure message: the note's position and
// id, the field, and both texts from just before the first character that differs. Compare it with
// an empty string, `QCOMPARE(firstDifference(expected, actual), QString())`, so that a failure
// stops the test at its own line; it also serves where Qt Test does not run, as in a child process.
[[nodiscard]] QString firstDifference(const notes::NoteList &expected, const notes::NoteList &actual);

} // namespace testsupport
