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
        chunk.exact = false;
        chunk.height = estimate(chunk.start, contentEnd(chunk));
    }
    m_layouts.droppedAll();
    invalidateTops();
}

void TextChunks::setText(const QString &text) {
    m_text = text;
    m_preeditPosition = -1;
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
    if (m_text.isEmpty() || isLineBreak(m_text.back())) {
        Chunk chunk;
        chunk.start = chunk.end = m_text.size();
        chunk.height = m_lineSpacing;
        out.push_back(std::move(chunk));
    }
}

TextChunks::Chunk TextChunks::chunkFrom(qsizetype start) const {
    const ChunkBounds bounds = chunkBoundsFrom(m_text, start);
    Chunk chunk;
    chunk.start = start;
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

void TextChunks::forget(int index) {
    Chunk &chunk = m_chunks[size_t(index)];
    if (chunk.layout) m_layouts.dropped();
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
    chunk.lastUse = m_layouts.stamp();
    if (chunk.layout) return *chunk.layout;

    const ChunkLayoutStyle style{m_font, m_width, m_wrap == Wrap::Anywhere, m_lineSpacing};
    const QStringView text = QStringView(m_text).mid(chunk.start, contentEnd(chunk) - chunk.start);
    ChunkLayout made = holdsPreedit(index)
                           ? layOutChunk(text, style, int(m_preeditPosition - chunk.start), m_preedit)
                           : layOutChunk(text, style);
    const qreal y = made.height;
    if (!chunk.exact || !qFuzzyCompare(chunk.height, y)) {
        chunk.height = y;
        invalidateTops();
    }
    chunk.exact = true;
    chunk.layout = std::move(made.layout);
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
