#include "text_chunks.h"

#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Laid-out chunks kept for reuse; the rest keep only their height.
constexpr int keptLayouts = 48;
// How far back from a chunk's end a split looks for a break opportunity.
constexpr qsizetype splitLookBack = 256;

bool isBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The code units of the line break that starts at `i`.
int breakLengthAt(const QString &text, qsizetype i) {
    if (text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') return 2;
    return 1;
}

// A position between the two halves of a "\r\n" or of a surrogate pair is no place to split or
// to put the cursor.
bool splitsUnit(const QString &text, qsizetype position) {
    if (position <= 0 || position >= text.size()) return false;
    const QChar before = text.at(position - 1);
    const QChar after = text.at(position);
    return (before == u'\r' && after == u'\n') || (before.isHighSurrogate() && after.isLowSurrogate());
}

} // namespace

TextChunks::TextChunks() {
    setFont(QFont());
    setText(QString());
}

void TextChunks::setFont(const QFont &font) {
    m_font = font;
    const QFontMetricsF metrics(font);
    m_lineSpacing = std::ceil(metrics.lineSpacing());
    m_narrowAdvance = metrics.averageCharWidth();
    m_wideAdvance = metrics.horizontalAdvance(QStringLiteral("가"));
    reestimate();
}

void TextChunks::setWidth(qreal width) {
    if (qFuzzyCompare(width, m_width)) return;
    m_width = width;
    reestimate();
}

void TextChunks::setWrap(Wrap wrap) {
    if (wrap == m_wrap) return;
    m_wrap = wrap;
    reestimate();
}

void TextChunks::reestimate() {
    for (Chunk &chunk : m_chunks) {
        chunk.layout.reset();
        chunk.exact = false;
        chunk.height = estimate(chunk.start, contentEnd(chunk));
    }
    m_laidOut = 0;
    invalidateTops();
}

void TextChunks::setText(const QString &text) {
    m_text = text;
    m_preeditPosition = -1;
    m_preedit.clear();
    m_chunks.clear();
    m_laidOut = 0;
    rebuild(0, m_text.size(), m_chunks);
    invalidateTops();
}

void TextChunks::edit(const QString &text, qsizetype start, qsizetype removed, qsizetype inserted) {
    const int first = std::max(0, chunkOf(start) - 1);
    const int last = std::min(int(m_chunks.size()) - 1, chunkOf(start + removed) + 1);
    const qsizetype delta = inserted - removed;
    const qsizetype from = m_chunks[size_t(first)].start;
    const qsizetype to = m_chunks[size_t(last)].end + delta;
    m_text = text;
    for (int i = first; i <= last; ++i)
        forget(i);
    std::vector<Chunk> made;
    rebuild(from, last + 1 == int(m_chunks.size()) ? m_text.size() : to, made);
    for (size_t i = size_t(last) + 1; i < m_chunks.size(); ++i) {
        m_chunks[i].start += delta;
        m_chunks[i].end += delta;
    }
    m_chunks.erase(m_chunks.begin() + first, m_chunks.begin() + last + 1);
    m_chunks.insert(m_chunks.begin() + first, std::make_move_iterator(made.begin()),
                    std::make_move_iterator(made.end()));
    if (m_preeditPosition > m_text.size()) m_preeditPosition = -1;
    invalidateTops();
}

void TextChunks::rebuild(qsizetype from, qsizetype to, std::vector<Chunk> &out) const {
    qsizetype start = from;
    while (start < to) {
        const qsizetype limit = std::min(to, start + maximumChunk);
        Chunk chunk;
        chunk.start = start;
        // Prefer to end after the last line break that fits.
        for (qsizetype i = limit - 1; i >= start; --i) {
            if (!isBreak(m_text.at(i))) continue;
            if (m_text.at(i) == u'\n' && i > start && m_text.at(i - 1) == u'\r') {
                chunk.end = i + 1;
                chunk.breakLength = 2;
            } else {
                chunk.breakLength = breakLengthAt(m_text, i);
                chunk.end = i + chunk.breakLength;
            }
            break;
        }
        if (chunk.end == 0) {
            if (limit == to) {
                chunk.end = to;
            } else {
                // A paragraph longer than a chunk: split after a break opportunity near the end
                // if there is one, else between two user-perceived characters.
                const qsizetype windowStart = std::max(start, limit - splitLookBack);
                const QString window = m_text.mid(windowStart, limit - windowStart + 1);
                qsizetype split = -1;
                QTextBoundaryFinder lines(QTextBoundaryFinder::Line, window);
                lines.setPosition(int(window.size() - 1));
                const qsizetype lineBreak = lines.toPreviousBoundary();
                if (lineBreak > 0) split = windowStart + lineBreak;
                if (split <= start) {
                    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, window);
                    graphemes.setPosition(int(window.size() - 1));
                    const qsizetype boundary = graphemes.toPreviousBoundary();
                    split = boundary > 0 ? windowStart + boundary : limit;
                }
                while (split > start + 1 && splitsUnit(m_text, split))
                    --split;
                chunk.end = split;
            }
        }
        chunk.height = estimate(chunk.start, chunk.end - chunk.breakLength);
        start = chunk.end;
        out.push_back(std::move(chunk));
    }
    // An empty text, or one that ends with a line break, ends with an empty line.
    if (to == m_text.size() && (m_text.isEmpty() || (!out.empty() && out.back().breakLength > 0) ||
                                (out.empty() && isBreak(m_text.back())))) {
        Chunk chunk;
        chunk.start = chunk.end = m_text.size();
        chunk.height = m_lineSpacing;
        out.push_back(std::move(chunk));
    }
}

qreal TextChunks::estimate(qsizetype start, qsizetype end) const {
    if (m_width <= 0) return m_lineSpacing;
    int lines = 0;
    qreal paragraph = 0;
    const QChar *data = m_text.constData();
    for (qsizetype i = start; i < end; ++i) {
        const char16_t c = data[i].unicode();
        if (c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029) {
            if (c == u'\r' && i + 1 < end && data[i + 1] == u'\n') ++i;
            lines += std::max(1, int(std::ceil(paragraph / m_width)));
            paragraph = 0;
        } else if (c < 0x1100) {
            paragraph += m_narrowAdvance;
        } else if (!QChar::isLowSurrogate(c)) {
            paragraph += m_wideAdvance;
        }
    }
    lines += std::max(1, int(std::ceil(paragraph / m_width)));
    return lines * m_lineSpacing;
}

qreal TextChunks::contentHeight() const {
    computeTops();
    return m_tops.back();
}

void TextChunks::computeTops() const {
    if (m_topsValid) return;
    m_tops.resize(m_chunks.size() + 1);
    qreal y = 0;
    for (size_t i = 0; i < m_chunks.size(); ++i) {
        m_tops[i] = y;
        y += m_chunks[i].height;
    }
    m_tops.back() = y;
    m_topsValid = true;
}

std::pair<int, qreal> TextChunks::anchor(qreal y) const {
    const int index = chunkAtY(y);
    return {index, y - chunkTop(index)};
}

qreal TextChunks::chunkTop(int index) const {
    computeTops();
    return m_tops[size_t(index)];
}

int TextChunks::chunkOf(qsizetype position) const {
    const auto after = std::upper_bound(m_chunks.begin(), m_chunks.end(), position,
                                        [](qsizetype p, const Chunk &chunk) { return p < chunk.start; });
    return std::max(0, int(after - m_chunks.begin()) - 1);
}

int TextChunks::chunkAtY(qreal y) const {
    computeTops();
    const auto after = std::upper_bound(m_tops.begin(), m_tops.end() - 1, y);
    return std::clamp(int(after - m_tops.begin()) - 1, 0, int(m_chunks.size()) - 1);
}

void TextChunks::forget(int index) {
    Chunk &chunk = m_chunks[size_t(index)];
    if (chunk.layout) --m_laidOut;
    chunk.layout.reset();
}

int TextChunks::toLayout(int index, qsizetype position) const {
    const Chunk &chunk = m_chunks[size_t(index)];
    qsizetype offset = std::clamp(position, chunk.start, chunk.end) - chunk.start;
    if (holdsPreedit(index) && position > m_preeditPosition) offset += m_preedit.size();
    return int(offset);
}

qsizetype TextChunks::fromLayout(int index, int offset) const {
    const Chunk &chunk = m_chunks[size_t(index)];
    if (holdsPreedit(index)) {
        const qsizetype at = m_preeditPosition - chunk.start;
        if (offset > at) offset = int(std::max(at, offset - m_preedit.size()));
    }
    return std::min(chunk.start + offset, contentEnd(chunk));
}

void TextChunks::setPreedit(qsizetype position, const QString &preedit) {
    const qsizetype newPosition = preedit.isEmpty() ? -1 : position;
    if (newPosition == m_preeditPosition && preedit == m_preedit) return;
    if (m_preeditPosition >= 0) forget(chunkOf(m_preeditPosition));
    m_preeditPosition = newPosition;
    m_preedit = preedit;
    if (m_preeditPosition >= 0) forget(chunkOf(m_preeditPosition));
}

QTextLayout &TextChunks::layoutOf(int index) {
    Chunk &chunk = m_chunks[size_t(index)];
    chunk.lastUse = ++m_useClock;
    if (chunk.layout) return *chunk.layout;

    // The layout sees every line break as a line separator, and the "\r" of a "\r\n" as a
    // zero-width space, so that offsets in the layout are offsets in the text.
    QString shown = m_text.mid(chunk.start, contentEnd(chunk) - chunk.start);
    char16_t *data = reinterpret_cast<char16_t *>(shown.data());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const char16_t c = data[i];
        if (c == u'\r' && i + 1 < shown.size() && data[i + 1] == u'\n')
            data[i] = 0x200B;
        else if (c == u'\n' || c == u'\r' || c == 0x2029)
            data[i] = 0x2028;
    }
    auto layout = std::make_unique<QTextLayout>(shown, m_font);
    QTextOption option;
    option.setWrapMode(m_wrap == Wrap::Anywhere ? QTextOption::WrapAnywhere
                                                : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    if (holdsPreedit(index)) layout->setPreeditArea(int(m_preeditPosition - chunk.start), m_preedit);
    layout->beginLayout();
    qreal y = 0;
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid()) break;
        // Before the view has a width, lines are not wrapped rather than one character wide.
        line.setLineWidth(m_width > 0 ? m_width : 1e6);
        line.setPosition(QPointF(0, y));
        y += std::max(m_lineSpacing, std::ceil(line.height()));
    }
    layout->endLayout();
    y = std::max(y, m_lineSpacing);
    if (!chunk.exact || !qFuzzyCompare(chunk.height, y)) {
        chunk.height = y;
        invalidateTops();
    }
    chunk.exact = true;
    chunk.layout = std::move(layout);
    ++m_laidOut;
    return *chunk.layout;
}

void TextChunks::trimCache() {
    if (m_laidOut <= keptLayouts) return;
    std::vector<std::pair<quint64, int>> used;
    for (size_t i = 0; i < m_chunks.size(); ++i) {
        if (m_chunks[i].layout) used.emplace_back(m_chunks[i].lastUse, int(i));
    }
    std::sort(used.begin(), used.end());
    for (size_t i = 0; i + keptLayouts < used.size(); ++i)
        forget(used[i].second);
}

bool TextChunks::layOut(qreal top, qreal bottom) {
    bool changed = false;
    for (int i = chunkAtY(top); i < int(m_chunks.size()) && chunkTop(i) < bottom; ++i) {
        const qreal before = m_chunks[size_t(i)].height;
        const bool wasExact = m_chunks[size_t(i)].exact && m_chunks[size_t(i)].layout;
        layoutOf(i);
        changed = changed || !wasExact || !qFuzzyCompare(before, m_chunks[size_t(i)].height);
    }
    trimCache();
    return changed;
}

qsizetype TextChunks::snap(qsizetype position, bool forward) const {
    position = std::clamp<qsizetype>(position, 0, m_text.size());
    if (splitsUnit(m_text, position)) position += forward ? 1 : -1;
    return position;
}

namespace {

// The line of `layout` that holds layout offset `offset`; the last line if none does.
QTextLine lineAt(const QTextLayout &layout, int offset) {
    QTextLine line = layout.lineForTextPosition(offset);
    if (!line.isValid()) line = layout.lineAt(layout.lineCount() - 1);
    return line;
}

// The last cursor offset on a line: before a line separator that ends it (and before the
// zero-width stand-in of a "\r" in front of it).
int lastOffsetOn(const QTextLayout &layout, const QTextLine &line) {
    int end = line.textStart() + line.textLength();
    const QString &text = layout.text();
    const int preedit = layout.preeditAreaText().size();
    const int preeditAt = layout.preeditAreaPosition();
    // Map the layout offset (which counts the pre-edit) back to the layout's text.
    auto textAt = [&](int offset) -> QChar {
        if (preeditAt >= 0 && offset >= preeditAt + preedit)
            offset -= preedit;
        else if (preeditAt >= 0 && offset >= preeditAt)
            return QChar(u'x');
        return offset >= 0 && offset < text.size() ? text.at(offset) : QChar();
    };
    if (end > line.textStart() && textAt(end - 1) == QChar::LineSeparator) {
        --end;
        if (end > line.textStart() && textAt(end - 1) == QChar(0x200B)) --end;
    }
    return end;
}

} // namespace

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
    const int offset = std::min(line.xToCursor(point.x()), lastOffsetOn(layout, line));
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

qsizetype TextChunks::nextPosition(qsizetype position, bool word) {
    position = snap(position, true);
    const int index = chunkOf(position);
    const Chunk &chunk = m_chunks[size_t(index)];
    if (position >= contentEnd(chunk)) {
        if (index + 1 < int(m_chunks.size())) return m_chunks[size_t(index) + 1].start;
        return m_text.size();
    }
    const QTextLayout &layout = layoutOf(index);
    const int offset = layout.nextCursorPosition(toLayout(index, position),
                                                 word ? QTextLayout::SkipWords : QTextLayout::SkipCharacters);
    return snap(std::max(position + 1, fromLayout(index, offset)), true);
}

qsizetype TextChunks::previousPosition(qsizetype position, bool word) {
    position = snap(position, false);
    const int index = chunkOf(position);
    const Chunk &chunk = m_chunks[size_t(index)];
    if (position <= chunk.start) {
        if (index == 0) return 0;
        const Chunk &before = m_chunks[size_t(index) - 1];
        if (before.breakLength > 0 || before.end == before.start) return contentEnd(before);
        // A split inside a paragraph: step back within the chunk before.
        const QTextLayout &layout = layoutOf(index - 1);
        const int offset = layout.previousCursorPosition(
            toLayout(index - 1, before.end), word ? QTextLayout::SkipWords : QTextLayout::SkipCharacters);
        return snap(fromLayout(index - 1, offset), false);
    }
    const QTextLayout &layout = layoutOf(index);
    const int offset = layout.previousCursorPosition(
        toLayout(index, position), word ? QTextLayout::SkipWords : QTextLayout::SkipCharacters);
    return snap(std::min(position - 1, fromLayout(index, offset)), false);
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
    return snap(fromLayout(index, lastOffsetOn(layout, line)), false);
}

qsizetype TextChunks::positionOnLine(qsizetype position, int lines, qreal x) {
    position = snap(position, false);
    int index = chunkOf(position);
    int lineIndex = lineAt(layoutOf(index), toLayout(index, position)).lineNumber() + lines;
    while (lineIndex < 0) {
        if (index == 0) return 0;
        --index;
        lineIndex += layoutOf(index).lineCount();
    }
    while (lineIndex >= layoutOf(index).lineCount()) {
        if (index + 1 >= int(m_chunks.size())) return m_text.size();
        lineIndex -= layoutOf(index).lineCount();
        ++index;
    }
    const QTextLayout &layout = layoutOf(index);
    const QTextLine line = layout.lineAt(lineIndex);
    const int offset = std::min(line.xToCursor(x), lastOffsetOn(layout, line));
    trimCache();
    return snap(keptOnLine(index, fromLayout(index, offset)), false);
}

std::pair<qsizetype, qsizetype> TextChunks::wordAt(qsizetype position) {
    position = snap(position, false);
    const int index = chunkOf(position);
    const Chunk &chunk = m_chunks[size_t(index)];
    const QString text = m_text.mid(chunk.start, contentEnd(chunk) - chunk.start);
    if (text.isEmpty()) return {position, position};
    const int offset = int(std::min(position - chunk.start, text.size() - 1));
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    words.setPosition(offset);
    qsizetype start = offset;
    if (!words.isAtBoundary() || !(words.boundaryReasons() & QTextBoundaryFinder::StartOfItem))
        start = std::max<qsizetype>(0, words.toPreviousBoundary());
    words.setPosition(int(start));
    qsizetype end = words.toNextBoundary();
    if (end < 0) end = text.size();
    return {chunk.start + start, chunk.start + end};
}

void TextChunks::draw(QPainter *painter, const QRectF &area, qsizetype selectionStart, qsizetype selectionEnd,
                      const QColor &text, const QColor &selection, const QColor &selectedText) {
    painter->setPen(text);
    for (int i = chunkAtY(area.top()); i < int(m_chunks.size()); ++i) {
        const qreal top = chunkTop(i);
        if (top >= area.bottom()) break;
        Chunk &chunk = m_chunks[size_t(i)];
        if (!chunk.layout) continue;
        chunk.lastUse = ++m_useClock;
        QList<QTextLayout::FormatRange> formats;
        const qsizetype from = std::max(selectionStart, chunk.start);
        const qsizetype to = std::min(selectionEnd, contentEnd(chunk));
        if (from < to) {
            QTextLayout::FormatRange range;
            range.start = toLayout(i, from);
            range.length = toLayout(i, to) - range.start;
            range.format.setBackground(selection);
            range.format.setForeground(selectedText);
            formats.append(range);
        }
        if (holdsPreedit(i)) {
            QTextLayout::FormatRange range;
            range.start = int(m_preeditPosition - chunk.start);
            range.length = int(m_preedit.size());
            range.format.setFontUnderline(true);
            range.format.setForeground(text);
            formats.append(range);
        }
        chunk.layout->draw(painter, QPointF(0, top), formats, area);
    }
}

} // namespace ui
