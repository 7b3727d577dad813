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
// Where in a chunk a split picked out by the text may fall, at the earliest.
constexpr qsizetype preferredFrom = 1024;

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

bool isHangulSyllable(QChar c) {
    return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3;
}

bool isIdeograph(QChar c) {
    return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF;
}

// A character that always starts a user-perceived character of its own and never joins the one
// before it: no mark, joiner, selector, Hangul jamo or half of a surrogate pair.
bool standsAlone(QChar c) {
    const char16_t u = c.unicode();
    if (c.isSurrogate() || u == 0x200D || u == 0x200C || (u >= 0xFE00 && u <= 0xFE0F)) return false;
    if ((u >= 0x1100 && u <= 0x11FF) || (u >= 0xA960 && u <= 0xA97F) || (u >= 0xD7B0 && u <= 0xD7FF))
        return false;
    if (isBreak(c) || c.category() == QChar::Other_Control) return false;
    return !c.isMark();
}

// A line may break between `before` and `after` (after a space, between two Hangul syllables or
// two ideographs), by the Unicode line breaking rules.
bool opensLine(QChar before, QChar after) {
    // The comparisons first: this runs for a thousand places of every long paragraph.
    if (before == u' ') return after != u' ' && after.isLetterOrNumber() && standsAlone(after);
    if (isHangulSyllable(before)) return isHangulSyllable(after);
    if (isIdeograph(before)) return isIdeograph(after);
    return false;
}

// Two user-perceived characters meet between `before` and `after`.
bool separatesCharacters(QChar before, QChar after) {
    if (before.isHighSurrogate() || before.unicode() == 0x200D || isBreak(before)) return false;
    // Printable characters below the combining marks stand alone; the rest are looked up.
    const char16_t u = after.unicode();
    if ((u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u < 0x300)) return true;
    return standsAlone(after);
}

// Whether the text just before `position` picks it out as a place to split: one in (mask + 1) of
// positions, by a hash of the eight code units before it, so that it depends on the text around
// the position only and not on where the chunk that holds it starts.
bool picked(const QString &text, qsizetype position, quint32 mask) {
    quint32 hash = 2166136261u;
    for (qsizetype i = std::max<qsizetype>(0, position - 8); i < position; ++i)
        hash = (hash ^ text.at(i).unicode()) * 16777619u;
    return (hash & mask) == 0;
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
    for (qsizetype start = 0; start < m_text.size();) {
        m_chunks.push_back(chunkFrom(start));
        start = m_chunks.back().end;
    }
    appendFinalLine(m_chunks);
    invalidateTops();
}

// Chunk boundaries are a function of the text alone (each chunk is chunkFrom() the end of the one
// before, from the start of the text), so that a text reached by any sequence of edits is chunked,
// and so laid out, exactly as the same text given whole. An edit makes chunks again from the first
// one whose end could depend on the edited text, and stops as soon as a new chunk starts where an
// old chunk after the edit starts: from there on the text, and so every later chunk, is as before.
void TextChunks::edit(const QString &text, qsizetype start, qsizetype removed, qsizetype inserted) {
    const qsizetype delta = inserted - removed;
    const qsizetype editEnd = start + removed;
    m_text = text;
    // A pre-edit's layout is made again by its owner after the edit.
    if (m_preeditPosition >= 0) {
        forget(chunkOf(std::min(m_preeditPosition, editEnd)));
        m_preeditPosition = -1;
        m_preedit.clear();
    }
    // chunkFrom(b) reads the text up to b + maximumChunk.
    const int first = chunkOf(std::max<qsizetype>(0, start - maximumChunk - 1));
    std::vector<Chunk> made;
    size_t resume = m_chunks.size();
    size_t old = size_t(first);
    qsizetype position = m_chunks[size_t(first)].start;
    while (position < m_text.size()) {
        while (old < m_chunks.size() &&
               (m_chunks[old].start < editEnd || m_chunks[old].start + delta < position))
            ++old;
        if (old < m_chunks.size() && m_chunks[old].start + delta == position &&
            m_chunks[old].start < m_chunks[old].end) {
            resume = old;
            break;
        }
        Chunk chunk = chunkFrom(position);
        position = chunk.end;
        // A chunk wholly before the edit that keeps its bounds keeps its layout too.
        const int same = chunkOf(chunk.start);
        Chunk &before = m_chunks[size_t(same)];
        if (chunk.end <= start && before.start == chunk.start && before.end == chunk.end) {
            made.push_back(std::move(before));
            before.layout = nullptr;
            continue;
        }
        made.push_back(std::move(chunk));
    }
    if (resume == m_chunks.size()) appendFinalLine(made);
    for (size_t i = size_t(first); i < resume; ++i)
        forget(int(i));
    for (size_t i = resume; i < m_chunks.size(); ++i) {
        m_chunks[i].start += delta;
        m_chunks[i].end += delta;
    }
    m_chunks.erase(m_chunks.begin() + first, m_chunks.begin() + qsizetype(resume));
    m_chunks.insert(m_chunks.begin() + first, std::make_move_iterator(made.begin()),
                    std::make_move_iterator(made.end()));
    invalidateTops();
}

void TextChunks::appendFinalLine(std::vector<Chunk> &out) const {
    // An empty text, or one that ends with a line break, ends with an empty line.
    if (m_text.isEmpty() || isBreak(m_text.back())) {
        Chunk chunk;
        chunk.start = chunk.end = m_text.size();
        chunk.height = m_lineSpacing;
        out.push_back(std::move(chunk));
    }
}

TextChunks::Chunk TextChunks::chunkFrom(qsizetype start) const {
    const qsizetype limit = std::min(m_text.size(), start + maximumChunk);
    Chunk chunk;
    chunk.start = start;
    // End after a line break: the first one past the middle of the chunk that the text around it
    // picks out, so that the choice does not move when text before it is typed or deleted; else the
    // last one that fits.
    qsizetype lastBreakEnd = -1;
    int lastBreakLength = 0;
    const QChar *data = m_text.constData();
    for (qsizetype i = start; i < limit; ++i) {
        if (!isBreak(data[i])) continue;
        // A "\r\n" whose "\r" is the last unit that fits goes whole into the chunk.
        const int length = breakLengthAt(m_text, i);
        const qsizetype end = i + length;
        if (end >= start + preferredFrom && picked(m_text, end, 15)) {
            chunk.end = end;
            chunk.breakLength = length;
            break;
        }
        lastBreakEnd = end;
        lastBreakLength = length;
        i = end - 1;
    }
    if (chunk.end == 0 && lastBreakEnd > 0) {
        chunk.end = lastBreakEnd;
        chunk.breakLength = lastBreakLength;
    }
    if (chunk.end == 0) chunk.end = limit == m_text.size() ? limit : splitPoint(start, limit);
    chunk.height = estimate(chunk.start, chunk.end - chunk.breakLength);
    return chunk;
}

qsizetype TextChunks::splitPoint(qsizetype start, qsizetype limit) const {
    // A paragraph longer than a chunk: split after a break opportunity that the text around it
    // picks out (see chunkFrom), else between two characters that it picks out, else after the
    // last break opportunity near the limit, else between the last two user-perceived characters.
    // The first two are recognised from the characters on either side alone, which is exact for
    // the places they accept: they cost a few comparisons where a boundary finder costs microseconds.
    const QChar *data = m_text.constData();
    for (qsizetype p = start + preferredFrom; p <= limit && p < m_text.size(); ++p) {
        if (opensLine(data[p - 1], data[p]) && picked(m_text, p, 15)) return p;
    }
    for (qsizetype p = start + preferredFrom; p <= limit && p < m_text.size(); ++p) {
        if (picked(m_text, p, 63) && separatesCharacters(data[p - 1], data[p])) return p;
    }
    for (const auto type : {QTextBoundaryFinder::Line, QTextBoundaryFinder::Grapheme}) {
        const qsizetype windowStart = std::max(start + 1, limit - splitLookBack);
        const QString window = m_text.mid(windowStart, limit - windowStart + 1);
        QTextBoundaryFinder finder(type, window);
        finder.setPosition(int(window.size() - 1));
        qsizetype boundary = finder.toPreviousBoundary();
        while (boundary > 0 && splitsUnit(m_text, windowStart + boundary))
            boundary = finder.toPreviousBoundary();
        if (boundary > 0) return windowStart + boundary;
    }
    qsizetype split = limit;
    while (split > start + 1 && splitsUnit(m_text, split))
        --split;
    return split;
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

void TextChunks::setPreedit(qsizetype position, const QString &preedit,
                            const QList<QTextLayout::FormatRange> &formats) {
    const qsizetype newPosition = preedit.isEmpty() ? -1 : position;
    m_preeditFormats = formats;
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
    bool rightToLeft = false;
    const bool aligns = m_width > 0 && !holdsPreedit(index);
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid()) break;
        // Before the view has a width, lines are not wrapped rather than one character wide.
        line.setLineWidth(m_width > 0 ? m_width : 1e6);
        qreal x = 0;
        if (aligns) {
            // A paragraph whose first strong character reads from right to left is aligned to the
            // right, as a text document aligns it.
            const int start = line.textStart();
            if (start == 0 || shown.at(start - 1) == QChar::LineSeparator) {
                qsizetype end = shown.indexOf(QChar::LineSeparator, start);
                if (end < 0) end = shown.size();
                rightToLeft = QStringView(shown).mid(start, end - start).isRightToLeft();
            }
            if (rightToLeft) x = std::max<qreal>(0, m_width - line.naturalTextWidth());
        }
        line.setPosition(QPointF(x, y));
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

// The cursor offset on `line` nearest to `x`. QTextLine::xToCursor counts the white space before a
// line separator as trailing and answers the offset after it for a pointer over it; an offset
// before is taken while it is nearer, as in a paragraph of its own.
int offsetNearest(const QTextLayout &layout, const QTextLine &line, qreal x) {
    int offset = line.xToCursor(x);
    while (offset > line.textStart()) {
        const int before = layout.previousCursorPosition(offset);
        if (before < line.textStart() ||
            std::abs(line.cursorToX(before) - x) >= std::abs(line.cursorToX(offset) - x))
            break;
        offset = before;
    }
    return offset;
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
    while (position > from && !isBreak(m_text.at(position - 1)))
        --position;
    return position;
}

qsizetype TextChunks::paragraphEnd(qsizetype position) const {
    const qsizetype to = contentEnd(m_chunks[size_t(chunkOf(position))]);
    while (position < to && !isBreak(m_text.at(position)))
        ++position;
    return position;
}

// As in a text document, a move steps over a line break as one character, and a word move stops
// at the start or end of its paragraph.
qsizetype TextChunks::nextPosition(qsizetype position, bool word) {
    position = snap(position, true);
    if (position >= m_text.size()) return m_text.size();
    if (isBreak(m_text.at(position))) return position + breakLengthAt(m_text, position);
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
    if (isBreak(m_text.at(position - 1))) return snap(position - 1, false);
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
                       end < contentEnd(m_chunks[size_t(index)]) && !isBreak(m_text.at(end));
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
            if (isBreak(m_text.at(i - 1))) return i;
        }
        return qsizetype(0);
    }();
    qsizetype end = position;
    while (end < m_text.size() && !isBreak(m_text.at(end)))
        ++end;
    if (end < m_text.size()) end += breakLengthAt(m_text, end);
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
            // The input method's own formats where it gives them (the segment being converted,
            // for one), else the whole pre-edit underlined.
            const int at = int(m_preeditPosition - chunk.start);
            if (m_preeditFormats.isEmpty()) {
                QTextLayout::FormatRange range;
                range.start = at;
                range.length = int(m_preedit.size());
                range.format.setFontUnderline(true);
                range.format.setForeground(text);
                formats.append(range);
            }
            for (QTextLayout::FormatRange range : m_preeditFormats) {
                range.start += at;
                if (!range.format.foreground().style()) range.format.setForeground(text);
                formats.append(range);
            }
        }
        chunk.layout->draw(painter, QPointF(0, top), formats, area);
    }
}

} // namespace ui
