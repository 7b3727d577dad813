#pragma once

#include "notes/note.h"

#include <QString>

namespace testsupport {

// Empty when both collections hold the same notes in the same order, field for field (updatedAt to
// the microsecond); otherwise the first difference, for a failure message.
[[nodiscard]] QString firstDifference(const notes::NoteList &expected, const notes::NoteList &actual);

} // namespace testsupport
