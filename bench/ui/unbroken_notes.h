#pragma once

#include "notes/notes.h"

namespace benchfixtures {

// 100 notes whose bodies are 20,000 Latin letters each (the longest body a note may have) and
// whose titles are 200 letters, all without a space, hyphen or any other break opportunity: the
// text that word wrapping handles worst. The document is just under 2 MiB. Same output on every
// call.
[[nodiscard]] notes::NoteList unbrokenNotes();
[[nodiscard]] QString unbrokenDocument();

} // namespace benchfixtures
