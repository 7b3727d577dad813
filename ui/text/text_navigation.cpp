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
    const int index = chunkOf(position);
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
    const int index = chunkAtY(point.y());
    const QTextLayout &layout = layoutOf(index);
    const qreal top = chunkTop(index);
    if (layout.lineCount() == 0) return m_chunks[size_t(index)].start;
    int lineIndex = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        if (top + layout.lineAt(i).y() <= point.y()) lineIndex = i;
    }
    const QTextLine line = layout.lineAt(lineIndex);
    const int offset = std::min(offsetNearest(layout, line, point.x()), lastOffsetOn(layout, line));
    return snap(keptOnLine(index, fromLayout(index, offset)), false);
}

qsizetype TextChunks::keptOnLine(int index, qsizetype position) {
    // Where a paragraph is split, the chunk's end is the start of the next chunk's first line;
    // a position that aims at the end of this chunk's last line stays one character before it.
    const Chunk &chunk = m_chunks[size_t(index)];
    if (position < chunk.end || chunk.breakLength > 0 || index + 1 == int(m_chunks.size())) return position;
    const QTextLayout &layout = layoutOf(index);
    return fromLayout(index, layout.previousCursorPosition(toLayout(index, chunk.end)));
}

qsizetype TextChunks::paragraphStart(qsizetype position) const {
    const qsizetype from = m_chunks[size_t(chunkOf(position))].start;
    while (position > from && !isLineBreak(m_text.at(position - 1)))
        --position;
    return position;
}

qsizetype TextChunks::paragraphEnd(qsizetype position) const {
    const qsizetype to = contentEnd(m_chunks[size_t(chunkOf(position))]);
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
    const int index = chunkOf(position);
    const Chunk &chunk = m_chunks[size_t(index)];
    if (position >= contentEnd(chunk)) {
        if (index + 1 < int(m_chunks.size())) return m_chunks[size_t(index) + 1].start;
        return m_text.size();
    }
    const QTextLayout &layout = layoutOf(index);
    const int offset = layout.nextCursorPosition(toLayout(index, position),
                                                 word ? QTextLayout::SkipWords : QTextLayout::SkipCharacters);
    const qsizetype next = std::min(fromLayout(index, offset), paragraphEnd(position));
    return snap(std::max(position + 1, next), true);
}

qsizetype TextChunks::previousPosition(qsizetype position, bool word) {
    position = snap(position, false);
    if (position <= 0) return 0;
    if (isLineBreak(m_text.at(position - 1))) return snap(position - 1, false);
    const int index = chunkOf(position);
    const Chunk &chunk = m_chunks[size_t(index)];
    if (position <= chunk.start) {
        // A split inside a paragraph: step back within the chunk before.
        const Chunk &before = m_chunks[size_t(index) - 1];
        const QTextLayout &layout = layoutOf(index - 1);
        const int offset = layout.previousCursorPosition(
            toLayout(index - 1, before.end), word ? QTextLayout::SkipWords : QTextLayout::SkipCharacters);
        return snap(std::max(fromLayout(index - 1, offset), paragraphStart(before.end - 1)), false);
    }
    const QTextLayout &layout = layoutOf(index);
    const int offset = layout.previousCursorPosition(
        toLayout(index, position), word ? QTextLayout::SkipWords : QTextLayout::SkipCharacters);
    const qsizetype previous = std::max(fromLayout(index, offset), paragraphStart(position));
    return snap(std::min(position - 1, previous), false);
}

qsizetype TextChunks::lineStart(qsizetype position) {
    position = snap(position, false);
    const int index = chunkOf(position);
    const QTextLayout &layout = layoutOf(index);
    const QTextLine line = lineAt(layout, toLayout(index, position));
    if (!line.isValid()) return position;
    return fromLayout(index, line.textStart());
}

qsizetype TextChunks::lineEnd(qsizetype position) {
    position = snap(position, false);
    const int index = chunkOf(position);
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
    int index = chunkOf(position);
    int lineIndex = lineAt(layoutOf(index), toLayout(index, position)).lineNumber() + lines;
    while (lineIndex < 0) {
        if (index == 0) return -1;
        --index;
        lineIndex += layoutOf(index).lineCount();
    }
    while (lineIndex >= layoutOf(index).lineCount()) {
        if (index + 1 >= int(m_chunks.size())) return -1;
        lineIndex -= layoutOf(index).lineCount();
        ++index;
    }
    const QTextLayout &layout = layoutOf(index);
    const QTextLine line = layout.lineAt(lineIndex);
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
    const qsizetype from = paragraphStart(position);
    const qsizetype to = paragraphEnd(position);
    if (from == to) return {position, position};
    const int index = chunkOf(position);
    qsizetype start = position;
    if (position > from) {
        const QChar before = m_text.at(position - 1);
        if (!(position == to && (before.isSpace() || isWordSeparator(before)))) {
            const QTextLayout &layout = layoutOf(index);
            const int offset = layout.previousCursorPosition(
                toLayout(index, position) + (position < to ? 1 : 0), QTextLayout::SkipWords);
            start = std::max(from, snap(fromLayout(index, offset), false));
        }
    }
    qsizetype end = start;
    if (end < to) {
        if (isWordSeparator(m_text.at(end))) {
            ++end;
            while (end < to && isWordSeparator(m_text.at(end)))
                ++end;
        } else {
            while (end < to && !m_text.at(end).isSpace() && !isWordSeparator(m_text.at(end)))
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
    const int index = chunkOf(position);
    const QTextLayout &layout = layoutOf(index);
    const QTextLine line = lineAt(layout, toLayout(index, position));
    if (!line.isValid()) return {position, position};
    const qsizetype start = fromLayout(index, line.textStart());
    qsizetype end =
        std::min(fromLayout(index, line.textStart() + line.textLength()), m_chunks[size_t(index)].end);
    // The line break that ends the line belongs to it.
    if (end < m_text.size() && end == contentEnd(m_chunks[size_t(index)]) &&
        m_chunks[size_t(index)].breakLength > 0)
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
    int lineIndex = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        if (top + layout.lineAt(i).y() <= point.y()) lineIndex = i;
    }
    const int offset = layout.lineAt(lineIndex).xToCursor(point.x());
    const int at = int(m_preeditPosition - m_chunks[size_t(index)].start);
    if (offset < at || offset > at + m_preedit.size()) return -1;
    return offset - at;
}

} // namespace ui
