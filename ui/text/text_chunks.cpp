#include "text_chunks.h"

#include "chunk_layout.h"
#include "line_breaks.h"
#include "text_chunking.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ui {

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
        chunk.shownFrom = chunk.start;
        chunk.handOver = -1;
        chunk.handOverAlone = -1;
        chunk.placed = false;
        chunk.provisional = false;
        chunk.exact = false;
        chunk.height = estimate(chunk.start, contentEnd(chunk));
    }
    m_layouts.droppedAll();
    invalidateTops();
}

void TextChunks::setText(const QString &text) {
    m_text = text;
    m_preeditPosition = -1;
    m_preeditChunk = -1;
    m_preedit.clear();
    m_chunks.clear();
    m_layouts.droppedAll();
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
// Where those chunks continue a split paragraph, where each of them starts showing it is found
// again when next laid out (see place()).
void TextChunks::edit(const QString &text, qsizetype start, qsizetype removed, qsizetype inserted) {
    const qsizetype delta = inserted - removed;
    const qsizetype editEnd = start + removed;
    // A pre-edit's layout is made again by its owner after the edit.
    clearPreedit();
    m_text = text;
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
        Chunk &chunk = m_chunks[i];
        chunk.start += delta;
        chunk.end += delta;
        // The first chunk after the edit may show the end of the chunk before it, or read it as
        // context: edited text.
        if (i == resume && chunk.shownFrom - lineBreakContext < editEnd) {
            if (chunk.layout) m_layouts.dropped();
            chunk.layout.reset();
            chunk.shownFrom = chunk.start;
            chunk.handOver = -1;
            chunk.handOverAlone = -1;
            chunk.provisional = false;
        } else {
            chunk.shownFrom += delta;
            if (chunk.handOver >= 0) chunk.handOver += delta;
            if (chunk.handOverAlone >= 0) chunk.handOverAlone += delta;
        }
    }
    m_chunks.erase(m_chunks.begin() + first, m_chunks.begin() + qsizetype(resume));
    m_chunks.insert(m_chunks.begin() + first, std::make_move_iterator(made.begin()),
                    std::make_move_iterator(made.end()));
    // The first chunk after the new ones is placed again, whether or not the chunk before it still
    // ends in the middle of a paragraph, and so is every chunk of its paragraph after it.
    const int after = first + int(made.size());
    if (after < int(m_chunks.size())) {
        m_chunks[size_t(after)].placed = false;
        unplaceAfter(after);
    }
    invalidateTops();
}

void TextChunks::appendFinalLine(std::vector<Chunk> &out) const {
    // An empty text, or one that ends with a line break, ends with an empty line.
    if (m_text.isEmpty() || isLineBreak(m_text.back())) {
        Chunk chunk;
        chunk.start = chunk.end = chunk.shownFrom = m_text.size();
        chunk.height = m_lineSpacing;
        out.push_back(std::move(chunk));
    }
}

TextChunks::Chunk TextChunks::chunkFrom(qsizetype start) const {
    const ChunkBounds bounds = chunkBoundsFrom(m_text, start);
    Chunk chunk;
    chunk.start = start;
    chunk.shownFrom = start;
    chunk.end = bounds.end;
    chunk.breakLength = bounds.breakLength;
    chunk.height = estimate(chunk.start, chunk.end - chunk.breakLength);
    return chunk;
}

qreal TextChunks::estimate(qsizetype start, qsizetype end) const {
    if (m_width <= 0) return m_lineSpacing;
    int lines = 0;
    qreal paragraph = 0;
    const QChar *data = m_text.constData();
    for (qsizetype i = start; i < end; ++i) {
        const char16_t c = data[i].unicode();
        if (isLineBreak(c)) {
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

int TextChunks::shownChunkOf(qsizetype position) {
    const int index = chunkOf(position);
    if (!continues(index)) return index;
    place(index);
    const Chunk &chunk = m_chunks[size_t(index)];
    qsizetype handOver = chunk.handOver;
    // Each step of a composition takes its pre-edit out and puts the next one in: the chunk then
    // hands on what it handed on before the composition began, and laying it out to learn that
    // again would double what a step costs.
    if (handOver < 0 && !holdsPreedit(index)) handOver = chunk.handOverAlone;
    // Its caller lays out the chunk it answers next, and that is mostly this one: where this one's
    // hand-over is not known yet, the layout that tells it is kept instead of made twice.
    if (handOver < 0) {
        layoutOf(index);
        handOver = chunk.handOver;
    }
    return position >= handOver ? index + 1 : index;
}

void TextChunks::forget(int index) {
    Chunk &chunk = m_chunks[size_t(index)];
    if (chunk.layout) m_layouts.dropped();
    chunk.layout.reset();
}

void TextChunks::invalidate(int index) {
    forget(index);
    m_chunks[size_t(index)].handOver = -1;
    unplaceAfter(index);
}

void TextChunks::unplaceAfter(int index) {
    for (int i = index + 1; i < int(m_chunks.size()) && continues(i - 1); ++i)
        m_chunks[size_t(i)].placed = false;
}

// A chunk is placed from the last placed chunk before it in its paragraph (or the paragraph's
// first chunk), each next one starting where the one before hands its last line on. Chunks laid
// out only to learn that are dropped again.
//
// Where that would lay out more than a few chunks (a jump to the end of a long paragraph that was
// never laid out, a screen reader asking about a line far from the caret), the chunk is placed
// provisionally instead, from a guess: where the chunk before it hands its last line on when only
// about its last placingRunwayLines lines are laid out, as if a line started there. In word-wrapped
// text the wrapping comes out within those lines where it would from the paragraph's start, and
// the guess costs a fraction of the layout of the whole chunk before. settle() then places the chunks
// before it exactly, a few at a time, and corrects a provisional chunk that came out otherwise.
void TextChunks::place(int index) {
    Chunk &chunk = m_chunks[size_t(index)];
    if (chunk.placed) return;
    const auto hasPlace = [this](int i) {
        return m_chunks[size_t(i)].placed || m_chunks[size_t(i)].provisional;
    };
    if (chunk.provisional && !(index > 0 && continues(index - 1) && hasPlace(index - 1))) return;
    int first = index;
    while (first > 0 && continues(first - 1) && !hasPlace(first - 1))
        --first;
    // Each chunk in [first, index) whose hand-over is not known costs a layout.
    int from = index;
    for (int layouts = 0; from > first; --from) {
        if (m_chunks[size_t(from) - 1].handOver < 0 && ++layouts > placingLayouts) break;
    }
    if (from > first) {
        moveShownFrom(index, guessedHandOverOf(index - 1));
        setProvisional(index, true);
        return;
    }
    if (first == 0 || !continues(first - 1)) {
        moveShownFrom(first, m_chunks[size_t(first)].start);
        setProvisional(first, false);
    } else {
        const bool exact = m_chunks[size_t(first) - 1].placed;
        moveShownFrom(first, handOverOf(first - 1));
        setProvisional(first, !exact);
    }
    for (int i = first + 1; i <= index; ++i) {
        const bool exact = m_chunks[size_t(i) - 1].placed;
        moveShownFrom(i, handOverOf(i - 1));
        setProvisional(i, !exact);
    }
}

bool TextChunks::moveShownFrom(int index, qsizetype shownFrom) {
    Chunk &chunk = m_chunks[size_t(index)];
    if (chunk.shownFrom == shownFrom) return false;
    const bool shown = chunk.layout != nullptr;
    forget(index);
    chunk.shownFrom = shownFrom;
    chunk.handOver = -1;
    chunk.handOverAlone = -1;
    unplaceAfter(index);
    return shown;
}

void TextChunks::setProvisional(int index, bool provisional) {
    Chunk &chunk = m_chunks[size_t(index)];
    chunk.placed = !provisional;
    chunk.provisional = provisional;
}

bool TextChunks::settling() const {
    return std::any_of(m_chunks.begin(), m_chunks.end(),
                       [](const Chunk &chunk) { return chunk.provisional; });
}

bool TextChunks::settle(const QDeadlineTimer &deadline) {
    int last = int(m_chunks.size()) - 1;
    while (last >= 0 && !m_chunks[size_t(last)].provisional)
        --last;
    bool changed = false;
    for (int i = 0; i <= last && !deadline.hasExpired(); ++i) {
        Chunk &chunk = m_chunks[size_t(i)];
        if (chunk.placed) continue;
        // Every chunk before this one is placed: this one is placed exactly, at the cost of at
        // most one layout (of the chunk before).
        const bool shown = chunk.layout != nullptr;
        const qsizetype before = chunk.shownFrom;
        place(i);
        changed = changed || (shown && chunk.shownFrom != before);
    }
    if (changed) invalidateTops();
    return changed;
}

qsizetype TextChunks::guessedHandOverOf(int index) const {
    const Chunk &chunk = m_chunks[size_t(index)];
    const qsizetype end = contentEnd(chunk);
    // Lines that are not wrapped are not handed on.
    if (m_width <= 0) return end;
    // About placingRunwayLines lines back from the end, measured as estimate() measures them.
    const QChar *data = m_text.constData();
    qsizetype from = end;
    for (qreal across = 0; from > chunk.shownFrom && across < placingRunwayLines * m_width; --from) {
        const char16_t c = data[from - 1].unicode();
        across += c < 0x1100 ? m_narrowAdvance : QChar::isLowSurrogate(c) ? 0 : m_wideAdvance;
    }
    from = snap(from, true);
    const ChunkLayoutStyle style{m_font, m_width, m_wrap == Wrap::Anywhere, m_lineSpacing};
    const ChunkLayout made = layOutChunk(QStringView(m_text).mid(from, end - from), style);
    const int lines = made.layout->lineCount();
    // As in layoutOf(): a chunk laid out as one line hands nothing on.
    if (lines < 2 && from == chunk.shownFrom) return end;
    return from + made.layout->lineAt(lines - 1).textStart();
}

qsizetype TextChunks::handOverOf(int index) {
    place(index);
    Chunk &chunk = m_chunks[size_t(index)];
    if (chunk.handOver < 0) {
        const bool held = chunk.layout != nullptr;
        layoutOf(index);
        if (!held) forget(index);
    }
    return chunk.handOver;
}

int TextChunks::shownLineCount(int index) {
    const int lines = layoutOf(index).lineCount() - firstShownLine(index);
    return handsOver(index) ? lines - 1 : lines;
}

int TextChunks::toLayout(int index, qsizetype position) const {
    const Chunk &chunk = m_chunks[size_t(index)];
    qsizetype offset = std::clamp(position, chunk.shownFrom, chunk.end) - chunk.shownFrom + chunk.context;
    if (holdsPreedit(index) && position > m_preeditPosition) offset += m_preedit.size();
    return int(offset);
}

qsizetype TextChunks::fromLayout(int index, int offset) const {
    const Chunk &chunk = m_chunks[size_t(index)];
    offset = std::max(0, offset - chunk.context);
    if (holdsPreedit(index)) {
        const qsizetype at = m_preeditPosition - chunk.shownFrom;
        if (offset > at) offset = int(std::max(at, offset - m_preedit.size()));
    }
    return std::min(chunk.shownFrom + offset, contentEnd(chunk));
}

void TextChunks::clearPreedit() {
    if (m_preeditPosition < 0) return;
    const int holder = m_preeditChunk;
    m_preeditPosition = -1;
    m_preeditChunk = -1;
    m_preedit.clear();
    invalidate(holder);
}

void TextChunks::setPreedit(qsizetype position, const QString &preedit,
                            const QList<QTextLayout::FormatRange> &formats) {
    const qsizetype newPosition = preedit.isEmpty() ? -1 : position;
    m_preeditFormats = formats;
    if (newPosition == m_preeditPosition && preedit == m_preedit) return;
    // The pre-edit goes into the chunk that shows its position without it; it may then wrap that
    // chunk's lines differently, and so where the chunk hands on its last line.
    clearPreedit();
    if (newPosition < 0) return;
    const int holder = shownChunkOf(newPosition);
    m_preeditPosition = newPosition;
    m_preeditChunk = holder;
    m_preedit = preedit;
    invalidate(holder);
}

QTextLayout &TextChunks::layoutOf(int index) {
    place(index);
    Chunk &chunk = m_chunks[size_t(index)];
    chunk.lastUse = m_layouts.stamp();
    if (chunk.layout) return *chunk.layout;

    const ChunkLayoutStyle style{m_font, m_width, m_wrap == Wrap::Anywhere, m_lineSpacing};
    // Where the chunk goes on with a paragraph, a few characters before it as context.
    qsizetype from = chunk.shownFrom;
    if (index > 0 && continues(index - 1)) {
        const qsizetype earliest = std::max<qsizetype>(0, chunk.shownFrom - lineBreakContext);
        while (from > earliest && !isLineBreak(m_text.at(from - 1)))
            --from;
        from = snap(from, true);
    }
    const int context = int(chunk.shownFrom - from);
    const QStringView text = QStringView(m_text).mid(from, contentEnd(chunk) - from);
    ChunkLayout made = holdsPreedit(index)
                           ? layOutChunk(text, style, int(m_preeditPosition - from), m_preedit, context)
                           : layOutChunk(text, style, -1, QString(), context);
    chunk.context = made.context ? context : 0;
    chunk.layout = std::move(made.layout);
    qsizetype handOver = contentEnd(chunk);
    qreal y = made.height;
    const int lines = chunk.layout->lineCount() - firstShownLine(index);
    if (continues(index) && lines >= 2) {
        const QTextLine last = chunk.layout->lineAt(chunk.layout->lineCount() - 1);
        const qsizetype lastStart = fromLayout(index, last.textStart());
        // A last line that starts inside or before the pre-edit stays here: the pre-edit is shown
        // by this chunk alone.
        if (!holdsPreedit(index) || lastStart > m_preeditPosition) {
            handOver = lastStart;
            y = last.y();
        }
    }
    if (handOver != chunk.handOver) {
        if (chunk.handOver >= 0) unplaceAfter(index);
        chunk.handOver = handOver;
    }
    if (!holdsPreedit(index)) chunk.handOverAlone = handOver;
    if (!chunk.exact || !qFuzzyCompare(chunk.height, y)) {
        chunk.height = y;
        invalidateTops();
    }
    chunk.exact = true;
    m_layouts.added();
    return *chunk.layout;
}

void TextChunks::trimCache() {
    if (!m_layouts.overfull()) return;
    std::vector<std::pair<quint64, int>> held;
    for (size_t i = 0; i < m_chunks.size(); ++i) {
        if (m_chunks[i].layout) held.emplace_back(m_chunks[i].lastUse, int(i));
    }
    for (const int index : m_layouts.toDrop(std::move(held)))
        forget(index);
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

void TextChunks::draw(QPainter *painter, const QRectF &area, qsizetype selectionStart, qsizetype selectionEnd,
                      const QColor &text, const QColor &selection, const QColor &selectedText) {
    painter->setPen(text);
    for (int i = chunkAtY(area.top()); i < int(m_chunks.size()); ++i) {
        const qreal top = chunkTop(i);
        if (top >= area.bottom()) break;
        Chunk &chunk = m_chunks[size_t(i)];
        if (!chunk.layout) continue;
        chunk.lastUse = m_layouts.stamp();
        QList<QTextLayout::FormatRange> formats;
        const bool handing = handsOver(i) || chunk.context > 0;
        const qsizetype from = std::max(selectionStart, chunk.shownFrom);
        const qsizetype to = std::min(selectionEnd, handing ? chunk.handOver : contentEnd(chunk));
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
            const int at = int(m_preeditPosition - chunk.shownFrom);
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
        // The last line of a chunk that hands it over is drawn by the next chunk, and the line of
        // context before its first is not drawn at all: both lie outside the area given to the
        // layout, which draws only the lines inside (a clip on the painter would cost every glyph).
        const QRectF lines =
            handing ? area.intersected(QRectF(area.left(), top, area.width(), chunk.height - 0.5)) : area;
        chunk.layout->draw(painter, QPointF(0, top), formats, lines);
    }
}

} // namespace ui
