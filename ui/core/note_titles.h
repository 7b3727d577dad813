#pragma once

#include "notes/note.h"

#include <QString>

namespace ui {

// How a note is named on its card and in the delete confirmation: its title, or a fixed text when
// it has none.
[[nodiscard]] QString displayTitle(const notes::Note &note);

} // namespace ui
