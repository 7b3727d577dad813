/*
 * Lays out one chunk by giving QTextLayout a copy of the text with its line breaks replaced, then
 * stacking the lines it creates downwards from y = 0. Any context line is made first and stays out
 * of that stack.
 */
#include "chunk_layout.h"

#include "line_breaks.h"

#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace ui {

ChunkLayout layOutChunk(QStringView text, const ChunkLayoutStyle &style, int preeditAt,
                        const QString &preedit, int context) {
    QString shown = text.toString();
    char16_t *data = reinterpret_cast<char16_t *>(shown.data());
    // Each replacement swaps one code unit for one, so "a\r\nb" keeps its length of 4 and "b"
    // stays at offset 3.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const char16_t c = data[i];
        if (c == u'\r' && i + 1 < shown.size() && data[i + 1] == u'\n')
            data[i] = 0x200B;
        else if (isLineBreak(c))
            data[i] = 0x2028;
    }
    auto layout = std::make_unique<QTextLayout>(shown, style.font);
    QTextOption option;
    option.setWrapMode(style.wrapAnywhere ? QTextOption::WrapAnywhere
                                          : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    const bool composing = preeditAt >= 0;
    if (composing) layout->setPreeditArea(preeditAt, preedit);
    layout->beginLayout();
    qreal y = 0;
    bool rightToLeft = false;
    const bool aligns = style.width > 0 && !composing;
    if (context > 0) {
        QTextLine line = layout->createLine();
        line.setNumColumns(context);
        if (line.textStart() != 0 || line.textLength() != context) {
            layout->endLayout();
            // Starts again without the context, moving the pre-edit along: with a context of 4,
            // offset 6 becomes 2. The new call has context 0, so it cannot come back here.
            return layOutChunk(text.mid(context), style, preeditAt < 0 ? -1 : preeditAt - context, preedit);
        }
        line.setPosition(QPointF(0, -1e6));
    }
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid()) break;
        // Before the view has a width, lines are not wrapped rather than one character wide.
        line.setLineWidth(style.width > 0 ? style.width : 1e6);
        qreal x = 0;
        if (aligns) {
            const int start = line.textStart();
            if (start == 0 || shown.at(start - 1) == QChar::LineSeparator) {
                qsizetype end = shown.indexOf(QChar::LineSeparator, start);
                if (end < 0) end = shown.size();
                rightToLeft = QStringView(shown).mid(start, end - start).isRightToLeft();
            }
            if (rightToLeft) x = std::max<qreal>(0, style.width - line.naturalTextWidth());
        }
        line.setPosition(QPointF(x, y));
        // Rounding up keeps line tops on whole numbers when lineSpacing is whole: a height of 17.2
        // with a spacing of 16 advances by 18.
        y += std::max(style.lineSpacing, std::ceil(line.height()));
    }
    layout->endLayout();
    return {std::move(layout), std::max(y, style.lineSpacing), context > 0};
}

} // namespace ui
