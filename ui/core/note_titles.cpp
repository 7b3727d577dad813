/*
 * Only a zero-length title gets the fixed text; spaces alone would count as a title.
 */
#include "ui/core/note_titles.h"

#include "ui/core/fixed_text.h"

namespace ui {

namespace {
constexpr auto untitledText = u"제목 없는 메모";
}

QString displayTitle(const notes::Note &note) {
    return note.title().isEmpty() ? fixedText(untitledText) : note.title();
}

} // namespace ui
