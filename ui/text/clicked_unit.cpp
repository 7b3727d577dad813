/*
 * Extends a clicked word or paragraph towards a position, anchoring at the unit's far end so that
 * it stays selected.
 */
#include "clicked_unit.h"

#include "text_chunks.h"

namespace ui {

std::optional<ClickedUnit::Range> ClickedUnit::extendedTo(TextChunks &chunks, qsizetype position,
                                                          qreal x) const {
    if (m_paragraph.first >= 0) {
        const auto [start, end] = m_paragraph;
        if (position >= start && position <= end) return Range{start, end};
        // Backwards, the anchor is the unit's end: from paragraph 10 to 20, a position in
        // paragraph 0 to 9 gives (20, 0).
        if (position < start) return Range{end, chunks.paragraphAt(position).first};
        return Range{start, chunks.paragraphAt(position).second};
    }
    const auto [start, end] = m_word;
    if (position >= start && position <= end) return Range{start, end};
    const auto [wordStart, wordEnd] = chunks.wordAt(position);
    if (wordStart == wordEnd) return std::nullopt;
    const QRectF first = chunks.cursorRect(wordStart);
    const QRectF last = chunks.cursorRect(wordEnd);
    // Adding 1 matters because qFuzzyCompare is unreliable near zero.
    if (!qFuzzyCompare(first.y() + 1, last.y() + 1) || x < first.x() || x > last.x()) return std::nullopt;
    if (position < end) return Range{end, wordStart};
    return Range{start, wordEnd};
}

} // namespace ui
