#pragma once

#include <QTextLayout>

namespace ui {

// Reading one laid-out chunk line by line, for the cursor moves and the hit-testing of the view.
// Offsets are layout offsets: they count the pre-edit where the layout shows one.

// The line of `layout` that holds layout offset `offset`; the last line if none does.
[[nodiscard]] QTextLine lineAt(const QTextLayout &layout, int offset);

// The cursor offset on `line` nearest to `x`. QTextLine::xToCursor counts the white space before a
// line separator as trailing and answers the offset after it for a pointer over it; an offset
// before is taken while it is nearer, as in a paragraph of its own.
[[nodiscard]] int offsetNearest(const QTextLayout &layout, const QTextLine &line, qreal x);

// The last cursor offset on a line: before a line separator that ends it (and before the
// zero-width stand-in of a "\r" in front of it).
[[nodiscard]] int lastOffsetOn(const QTextLayout &layout, const QTextLine &line);

} // namespace ui
