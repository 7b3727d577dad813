/*
 * Answers where the cursor can stand on a line by asking the finished QTextLayout, which it leaves
 * unchanged.
 */
#include "layout_lines.h"

#include <cmath>

namespace ui {

QTextLine lineAt(const QTextLayout &layout, int offset) {
    QTextLine line = layout.lineForTextPosition(offset);
    if (!line.isValid()) line = layout.lineAt(layout.lineCount() - 1);
    return line;
}

int offsetNearest(const QTextLayout &layout, const QTextLine &line, qreal x) {
    int offset = line.xToCursor(x);
    while (offset > line.textStart()) {
        const int before = layout.previousCursorPosition(offset);
        // A step back must bring the cursor strictly nearer to `x`, so a tie keeps the later
        // offset.
        if (before < line.textStart() ||
            std::abs(line.cursorToX(before) - x) >= std::abs(line.cursorToX(offset) - x))
            break;
        offset = before;
    }
    return offset;
}

int lastOffsetOn(const QTextLayout &layout, const QTextLine &line) {
    int end = line.textStart() + line.textLength();
    const QString &text = layout.text();
    const int preedit = layout.preeditAreaText().size();
    const int preeditAt = layout.preeditAreaPosition();
    // Map the layout offset (which counts the pre-edit) back to the layout's text.
    auto textAt = [&](int offset) -> QChar {
        // With a 3-unit pre-edit at 5, layout offset 9 reads text unit 6, while 5 to 7 answer a
        // plain letter that matches neither character tested below.
        if (preeditAt >= 0 && offset >= preeditAt + preedit)
            offset -= preedit;
        else if (preeditAt >= 0 && offset >= preeditAt)
            return QChar(u'x');
        return offset >= 0 && offset < text.size() ? text.at(offset) : QChar();
    };
    if (end > line.textStart() && textAt(end - 1) == QChar::LineSeparator) {
        --end;
        // Tested only once a separator was found, so a zero-width space ending any other line
        // stays.
        if (end > line.textStart() && textAt(end - 1) == QChar(0x200B)) --end;
    }
    return end;
}

} // namespace ui
