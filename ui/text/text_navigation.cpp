// TextChunks' cursor moves and hit-testing: where a position is drawn, which position a point is
// on, and the character, word, line and paragraph around a position, each read from the layouts
// of the chunks around it.

#include "layout_lines.h"
#include "line_breaks.h"
#include "text_chunks.h"

#include <algorithm>
#include <cmath>

namespace ui {

QRectF TextChunks::cursorRect(qsizetype position, int preeditCursor) {
    position = snap(position, false);
    const int index = shownChunkOf(position);
    const QTextLayout &layout = layoutOf(index);
    int offset = toLayout(index, position);
    if (position == m_preeditPosition) offset += preeditCursor;
    const QTextLine line = lineAt(layout, offset);
    const qreal top = chunkTop(index);
    if (!line.isValid()) return QRectF(0, top, 1, m_lineSpacing);
    const qreal x = line.cursorToX(offset);
    return QRectF(x, top + line.y(), 1, std::max(m_lineSpacing, std::ceil(line.height())));
}

qsizetype TextChunks::positionAt(QPointF point) {
    const qreal y = point.y();
    // Right on the boundary below a paragraph the point is still on that paragraph, as in a text
    // document; on the boundary between two lines of one paragraph it is on the lower line. (A
    // line separator stays inside its paragraph there.)
    const auto endsParagraphAt = [this](qsizetype end) {
        return end > 0 && end <= m_text.size() && endsParagraph(m_text.at(end - 1));
    };
    // Above the text is its start, below it its end, as in a text document.
    if (y < 0) return 0;
    if (y > contentHeight()) return m_text.size();
    int index = chunkAtY(y);
    if (index > 0 && y <= chunkTop(index) && endsParagraphAt(m_chunks[size_t(index - 1)].end)) --index;
    const QTextLayout &layout = layoutOf(index);
    const qreal top = chunkTop(index);
    if (layout.lineCount() == 0) return m_chunks[size_t(index)].start;
    const int first = firstShownLine(index);
    const int last = first + shownLineCount(index) - 1;
    int lineIndex = first;
    for (int i = first; i <= last; ++i) {
        if (top + layout.lineAt(i).y() <= y) lineIndex = i;
    }
    if (lineIndex > first && y <= top + layout.lineAt(lineIndex).y()) {
        const QTextLine above = layout.lineAt(lineIndex - 1);
        if (endsParagraphAt(fromLayout(index, above.textStart() + above.textLength()))) --lineIndex;
    }
    const QTextLine line = layout.lineAt(lineIndex);
    // Below a line's text (its ascent and descent), in what rounding its height up to whole pixels
    // added, the point is at the line's end whatever its x, as in a text document.
    const bool belowText = y >= top + line.y() + line.ascent() + line.descent();
    const int offset = belowText
                           ? lastOffsetOn(layout, line)
                           : std::min(offsetNearest(layout, line, point.x()), lastOffsetOn(layout, line));
    return snap(keptOnLine(index, fromLayout(index, offset)), false);
}

qsizetype TextChunks::keptOnLine(int index, qsizetype position) {
    // Where a paragraph is split after a chunk of one line, the chunk's end is the start of the
    // next chunk's first line; a position that aims at the end of this chunk's line stays one
    // character before it. (A chunk of more lines hands its last line on and wraps as one layout.)
    const Chunk &chunk = m_chunks[size_t(index)];
    if (position < chunk.end || chunk.breakLength > 0 || index + 1 == int(m_chunks.size()) ||
        handsOver(index))
        return position;
    const QTextLayout &layout = layoutOf(index);
    return fromLayout(index, layout.previousCursorPosition(toLayout(index, chunk.end)));
}

qsizetype TextChunks::paragraphStart(int index, qsizetype position) const {
    const qsizetype from = m_chunks[size_t(index)].shownFrom;
    while (position > from && !isLineBreak(m_text.at(position - 1)))
        --position;
    return position;
}

qsizetype TextChunks::paragraphEnd(int index, qsizetype position) const {
    const qsizetype to = contentEnd(m_chunks[size_t(index)]);
    while (position < to && !isLineBreak(m_text.at(position)))
        ++position;
    return position;
}

// As in a text document, a move steps over a line break as one character, and a word move stops
// at the start or end of its paragraph.
qsizetype TextChunks::nextPosition(qsizetype position, bool word) {
    position = snap(position, true);
    if (position >= m_text.size()) return m_text.size();
    if (isLineBreak(m_text.at(position))) return position + lineBreakLengthAt(m_text, position);
    const int index = shownChunkOf(position);
    const Chunk &chunk = m_chunks[size_t(index)];
    if (position >= contentEnd(chunk)) {
        if (index + 1 < int(m_chunks.size())) return m_chunks[size_t(index) + 1].start;
        return m_text.size();
    }
    if (word) return snap(std::max(position + 1, wordForward(index, position)), true);
    const QTextLayout &layout = layoutOf(index);
    const int offset = layout.nextCursorPosition(toLayout(index, position), QTextLayout::SkipCharacters);
    const qsizetype next = std::min(fromLayout(index, offset), paragraphEnd(index, position));
    return snap(std::max(position + 1, next), true);
}

// A word move that ends where a chunk's layout ends (or starts) may only have run out of text: where
// a split paragraph goes on and the chunk beside hands a line over, the move is made again in that
// chunk's layout, which holds the characters on both sides of the place.
qsizetype TextChunks::wordForward(int index, qsizetype position) {
    for (;;) {
        const qsizetype next =
            std::min(fromLayout(index, layoutOf(index).nextCursorPosition(toLayout(index, position),
                                                                          QTextLayout::SkipWords)),
                     paragraphEnd(index, position));
        const qsizetype end = contentEnd(m_chunks[size_t(index)]);
        if (next < end || !continues(index) || !handsOver(index)) return next;
        position = std::max(position, snap(end - 1, false));
        ++index;
    }
}

qsizetype TextChunks::wordBackward(int index, qsizetype position) {
    for (;;) {
        const qsizetype previous =
            std::max(fromLayout(index, layoutOf(index).previousCursorPosition(toLayout(index, position),
                                                                              QTextLayout::SkipWords)),
                     paragraphStart(index, position));
        const qsizetype from = m_chunks[size_t(index)].shownFrom;
        if (previous > from || index == 0 || !continues(index - 1) || !handsOver(index - 1)) return previous;
        position = std::min(position, snap(from + 1, true));
        --index;
    }
}

qsizetype TextChunks::previousPosition(qsizetype position, bool word) {
    position = snap(position, false);
    if (position <= 0) return 0;
    if (isLineBreak(m_text.at(position - 1))) return snap(position - 1, false);
    const int index = shownChunkOf(position);
    const Chunk &chunk = m_chunks[size_t(index)];
    if (position <= chunk.shownFrom) {
        // A split inside a paragraph: step back within the chunk before, whose layout holds the
        // text up to its end.
        if (word) return snap(wordBackward(index - 1, position), false);
        const QTextLayout &layout = layoutOf(index - 1);
        const int offset =
            layout.previousCursorPosition(toLayout(index - 1, position), QTextLayout::SkipCharacters);
        return snap(std::max(fromLayout(index - 1, offset), paragraphStart(index - 1, position)), false);
    }
    if (word) return snap(std::min(position - 1, wordBackward(index, position)), false);
    const QTextLayout &layout = layoutOf(index);
    const int offset = layout.previousCursorPosition(toLayout(index, position), QTextLayout::SkipCharacters);
    const qsizetype previous = std::max(fromLayout(index, offset), paragraphStart(index, position));
    return snap(std::min(position - 1, previous), false);
}

qsizetype TextChunks::lineStart(qsizetype position) {
    position = snap(position, false);
    const int index = shownChunkOf(position);
    const QTextLayout &layout = layoutOf(index);
    const QTextLine line = lineAt(layout, toLayout(index, position));
    if (!line.isValid()) return position;
    return fromLayout(index, line.textStart());
}

qsizetype TextChunks::lineEnd(qsizetype position) {
    position = snap(position, false);
    const int index = shownChunkOf(position);
    const QTextLayout &layout = layoutOf(index);
    const QTextLine line = lineAt(layout, toLayout(index, position));
    if (!line.isValid()) return position;
    qsizetype end = fromLayout(index, lastOffsetOn(layout, line));
    // On a line that wraps, the space it wrapped at belongs to it, but the end of the line is
    // before that space: after it the cursor would show at the start of the next line.
    const bool wraps = line.lineNumber() + 1 < layout.lineCount() &&
                       end < contentEnd(m_chunks[size_t(index)]) && !isLineBreak(m_text.at(end));
    if (wraps && end > fromLayout(index, line.textStart()) && m_text.at(end - 1).isSpace()) --end;
    return snap(keptOnLine(index, end), false);
}

qsizetype TextChunks::positionOnLine(qsizetype position, int lines, qreal x) {
    position = snap(position, false);
    int index = shownChunkOf(position);
    int lineIndex =
        lineAt(layoutOf(index), toLayout(index, position)).lineNumber() - firstShownLine(index) + lines;
    while (lineIndex < 0) {
        if (index == 0) return -1;
        --index;
        lineIndex += shownLineCount(index);
    }
    while (lineIndex >= shownLineCount(index)) {
        if (index + 1 >= int(m_chunks.size())) return -1;
        lineIndex -= shownLineCount(index);
        ++index;
    }
    const QTextLayout &layout = layoutOf(index);
    const QTextLine line = layout.lineAt(lineIndex + firstShownLine(index));
    const int offset = std::min(offsetNearest(layout, line, x), lastOffsetOn(layout, line));
    trimCache();
    return snap(keptOnLine(index, fromLayout(index, offset)), false);
}

namespace {

// The characters that end a word besides white space, as the toolkit's text layout has them.
bool isWordSeparator(QChar c) {
    return QStringView(u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\").contains(c);
}

} // namespace

// The word under `position` as a text document selects it on a double-click: back to the start of
// the word (or of the run of separators) the position is in or just after, then forward to its end.
std::pair<qsizetype, qsizetype> TextChunks::wordAt(qsizetype position) {
    position = snap(position, false);
    const int index = shownChunkOf(position);
    const qsizetype from = paragraphStart(index, position);
    const qsizetype to = paragraphEnd(index, position);
    if (from == to) return {position, position};
    qsizetype start = position;
    if (position > from) {
        const QChar before = m_text.at(position - 1);
        if (!(position == to && (before.isSpace() || isWordSeparator(before))))
            start = snap(wordBackward(index, position + (position < to ? 1 : 0)), false);
    }
    // A word goes on past the chunk where its paragraph does.
    const qsizetype wordTo = continues(index) ? m_text.size() : to;
    qsizetype end = start;
    if (end < wordTo) {
        if (isWordSeparator(m_text.at(end))) {
            ++end;
            while (end < wordTo && isWordSeparator(m_text.at(end)))
                ++end;
        } else {
            while (end < wordTo && !m_text.at(end).isSpace() && !isWordSeparator(m_text.at(end)))
                ++end;
        }
    }
    return {start, snap(end, true)};
}

std::pair<qsizetype, qsizetype> TextChunks::paragraphAt(qsizetype position) const {
    // Triple-click: the whole paragraph, with the line break that ends it. Its ends are looked for
    // across chunks, as far as the paragraph goes.
    position = snap(position, false);
    const qsizetype start = [&] {
        for (qsizetype i = position; i > 0; --i) {
            if (isLineBreak(m_text.at(i - 1))) return i;
        }
        return qsizetype(0);
    }();
    qsizetype end = position;
    while (end < m_text.size() && !isLineBreak(m_text.at(end)))
        ++end;
    if (end < m_text.size()) end += lineBreakLengthAt(m_text, end);
    return {start, end};
}

std::pair<qsizetype, qsizetype> TextChunks::lineRange(qsizetype position) {
    position = snap(position, false);
    const int index = shownChunkOf(position);
    const QTextLayout &layout = layoutOf(index);
    const QTextLine line = lineAt(layout, toLayout(index, position));
    if (!line.isValid()) return {position, position};
    const qsizetype start = fromLayout(index, line.textStart());
    qsizetype end =
        std::min(fromLayout(index, line.textStart() + line.textLength()), m_chunks[size_t(index)].end);
    // The line break that ends the line belongs to it; that is the chunk's own only on its last
    // line (a line that ends with a line break inside the chunk is followed by one more).
    if (end < m_text.size() && end == contentEnd(m_chunks[size_t(index)]) &&
        m_chunks[size_t(index)].breakLength > 0 && line.lineNumber() + 1 == layout.lineCount())
        end = m_chunks[size_t(index)].end;
    else if (end > start && end < m_text.size() && m_text.at(end - 1) == u'\r' && m_text.at(end) == u'\n')
        ++end;
    return {start, end};
}

int TextChunks::preeditOffsetAt(QPointF point) {
    if (m_preeditPosition < 0) return -1;
    const int index = chunkAtY(point.y());
    if (!holdsPreedit(index)) return -1;
    const QTextLayout &layout = layoutOf(index);
    const qreal top = chunkTop(index);
    const int first = firstShownLine(index);
    int lineIndex = first;
    for (int i = first, shown = shownLineCount(index); i < first + shown; ++i) {
        if (top + layout.lineAt(i).y() <= point.y()) lineIndex = i;
    }
    const int offset = layout.lineAt(lineIndex).xToCursor(point.x());
    const int at = toLayout(index, m_preeditPosition);
    if (offset < at || offset > at + m_preedit.size()) return -1;
    return offset - at;
}

} // namespace ui
