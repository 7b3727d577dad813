#include "text_chunking.h"

#include "line_breaks.h"

#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace ui {

namespace {

// How far back from a chunk's end a split looks for a break opportunity.
constexpr qsizetype splitLookBack = 256;
// Where in a chunk a split picked out by the text may fall, at the earliest.
constexpr qsizetype preferredFrom = 1024;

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
    if (isLineBreak(c) || c.category() == QChar::Other_Control) return false;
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
    if (before.isHighSurrogate() || before.unicode() == 0x200D || isLineBreak(before)) return false;
    // Printable characters below the combining marks stand alone; the rest are looked up.
    const char16_t u = after.unicode();
    if ((u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u < 0x300)) return true;
    return standsAlone(after);
}

// Whether the text just before `position` picks it out as a place to split: one in (mask + 1) of
// positions, by a hash of the eight code units before it, so that it depends on the text around
// the position only and not on where the chunk that holds it starts.
bool picked(QStringView text, qsizetype position, quint32 mask) {
    quint32 hash = 2166136261u;
    for (qsizetype i = std::max<qsizetype>(0, position - 8); i < position; ++i)
        hash = (hash ^ text.at(i).unicode()) * 16777619u;
    return (hash & mask) == 0;
}

// A paragraph longer than a chunk: split after a break opportunity that the text around it
// picks out (see chunkBoundsFrom), else between two characters that it picks out, else after the
// last break opportunity near the limit, else between the last two user-perceived characters.
// The first two are recognised from the characters on either side alone, which is exact for the
// places they accept: they cost a few comparisons where a boundary finder costs microseconds.
qsizetype splitPoint(QStringView text, qsizetype start, qsizetype limit) {
    const QChar *data = text.data();
    for (qsizetype p = start + preferredFrom; p <= limit && p < text.size(); ++p) {
        if (opensLine(data[p - 1], data[p]) && picked(text, p, 15)) return p;
    }
    for (qsizetype p = start + preferredFrom; p <= limit && p < text.size(); ++p) {
        if (picked(text, p, 63) && separatesCharacters(data[p - 1], data[p])) return p;
    }
    for (const auto type : {QTextBoundaryFinder::Line, QTextBoundaryFinder::Grapheme}) {
        const qsizetype windowStart = std::max(start + 1, limit - splitLookBack);
        const QString window = text.mid(windowStart, limit - windowStart + 1).toString();
        QTextBoundaryFinder finder(type, window);
        finder.setPosition(int(window.size() - 1));
        qsizetype boundary = finder.toPreviousBoundary();
        while (boundary > 0 && splitsUnit(text, windowStart + boundary))
            boundary = finder.toPreviousBoundary();
        if (boundary > 0) return windowStart + boundary;
    }
    qsizetype split = limit;
    while (split > start + 1 && splitsUnit(text, split))
        --split;
    return split;
}

} // namespace

int lineBreakLengthAt(QStringView text, qsizetype i) {
    if (text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') return 2;
    return 1;
}

bool splitsUnit(QStringView text, qsizetype position) {
    if (position <= 0 || position >= text.size()) return false;
    const QChar before = text.at(position - 1);
    const QChar after = text.at(position);
    return (before == u'\r' && after == u'\n') || (before.isHighSurrogate() && after.isLowSurrogate());
}

ChunkBounds chunkBoundsFrom(QStringView text, qsizetype start) {
    const qsizetype limit = std::min(text.size(), start + maximumChunkLength);
    ChunkBounds chunk;
    // End after a line break: the first one past the middle of the chunk that the text around it
    // picks out, so that the choice does not move when text before it is typed or deleted; else the
    // last one that fits.
    qsizetype lastBreakEnd = -1;
    int lastBreakLength = 0;
    const QChar *data = text.data();
    for (qsizetype i = start; i < limit; ++i) {
        if (!isLineBreak(data[i])) continue;
        // A "\r\n" whose "\r" is the last unit that fits goes whole into the chunk.
        const int length = lineBreakLengthAt(text, i);
        const qsizetype end = i + length;
        if (end >= start + preferredFrom && picked(text, end, 15)) {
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
    if (chunk.end == 0) chunk.end = limit == text.size() ? limit : splitPoint(text, start, limit);
    return chunk;
}

} // namespace ui
