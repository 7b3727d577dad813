#include "grapheme_text.h"

#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cstring>

namespace ui {
namespace {

// A printable ASCII character or a precomposed Hangul syllable. Between two of these there is a
// character boundary whatever comes before or after them, and no boundary elsewhere depends on
// text across such a pair; the incremental count relies on that.
bool isPlainCharacter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x20 && u <= 0x7E) || (u >= 0xAC00 && u <= 0xD7A3);
}

// The last position at or before `end - 1` that is certainly a boundary and whose neighbours both
// lie before `end`; 0 when there is none.
qsizetype anchorBefore(QStringView text, qsizetype end) {
    for (qsizetype i = end - 1; i >= 1; --i) {
        if (isPlainCharacter(text[i - 1]) && isPlainCharacter(text[i])) return i;
    }
    return 0;
}

// The first position after `from` that is certainly a boundary and whose neighbours both lie at or
// after `from`; the end of the text when there is none.
qsizetype anchorAfter(QStringView text, qsizetype from) {
    for (qsizetype i = from + 1; i < text.size(); ++i) {
        if (isPlainCharacter(text[i - 1]) && isPlainCharacter(text[i])) return i;
    }
    return text.size();
}

// Code units compared at once while looking for where two texts part: an edit of a long text
// leaves most of it as it was, and memcmp reads a block many times faster than a loop reads its
// characters one by one.
constexpr qsizetype comparedBlock = 256;

bool sameUnits(const QChar *a, const QChar *b, qsizetype length) {
    return a == b || std::memcmp(a, b, size_t(length) * sizeof(QChar)) == 0;
}

// Code units the two texts share at their start, or at their end, up to `bound`.
qsizetype sharedStart(QStringView before, QStringView after, qsizetype bound) {
    qsizetype shared = 0;
    while (shared + comparedBlock <= bound &&
           sameUnits(before.data() + shared, after.data() + shared, comparedBlock))
        shared += comparedBlock;
    const QChar *from = before.begin() + shared;
    return std::mismatch(from, before.begin() + bound, after.begin() + shared).first - before.begin();
}

qsizetype sharedEnd(QStringView before, QStringView after, qsizetype bound) {
    qsizetype shared = 0;
    while (shared + comparedBlock <= bound && sameUnits(before.end() - shared - comparedBlock,
                                                        after.end() - shared - comparedBlock, comparedBlock))
        shared += comparedBlock;
    const auto from = before.rbegin() + shared;
    return std::mismatch(from, before.rbegin() + bound, after.rbegin() + shared).first - before.rbegin();
}

TextChange between(QStringView before, QStringView after, qsizetype prefix, qsizetype suffix) {
    return {prefix, before.size() - prefix - suffix, after.size() - prefix - suffix};
}

} // namespace

qsizetype graphemeCount(QStringView text) {
    if (text.isEmpty()) return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

qsizetype graphemePrefixLength(QStringView text, qsizetype graphemes) {
    if (graphemes <= 0 || text.isEmpty()) return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype position = 0;
    for (qsizetype i = 0; i < graphemes; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1) break;
        position = next;
    }
    return position;
}

bool sameText(QStringView a, QStringView b) {
    return a.size() == b.size() && (a.data() == b.data() || a == b);
}

TextChange textChange(QStringView before, QStringView after) {
    const qsizetype shorter = std::min(before.size(), after.size());
    const qsizetype prefix = sharedStart(before, after, shorter);
    return between(before, after, prefix, sharedEnd(before, after, shorter - prefix));
}

TextChange earliestTextChange(QStringView before, QStringView after) {
    const qsizetype shorter = std::min(before.size(), after.size());
    const qsizetype suffix = sharedEnd(before, after, shorter);
    return between(before, after, sharedStart(before, after, shorter - suffix), suffix);
}

qsizetype graphemeCountAfterChange(QStringView before, qsizetype beforeCount, QStringView after,
                                   const TextChange &change) {
    if (change.removed == 0 && change.inserted == 0) return beforeCount;
    const qsizetype from = anchorBefore(before, change.start);
    const qsizetype afterEnd = anchorAfter(after, change.start + change.inserted);
    const qsizetype beforeEnd = afterEnd - change.inserted + change.removed;
    return beforeCount - graphemeCount(before.sliced(from, beforeEnd - from)) +
           graphemeCount(after.sliced(from, afterEnd - from));
}

qsizetype insertionThatFits(QStringView after, qsizetype afterCount, const TextChange &change,
                            qsizetype limit) {
    if (afterCount <= limit) return change.inserted;
    const qsizetype from = anchorBefore(after, change.start);
    const qsizetype insertionEnd = change.start + change.inserted;
    const qsizetype to = anchorAfter(after, insertionEnd);
    const qsizetype outside = afterCount - graphemeCount(after.sliced(from, to - from));
    const QStringView head = after.sliced(from, change.start - from);
    const QStringView insertion = after.sliced(change.start, change.inserted);
    const QStringView tail = after.sliced(insertionEnd, to - insertionEnd);

    const auto countWith = [&](qsizetype kept) {
        QString window;
        window.reserve(head.size() + kept + tail.size());
        window.append(head).append(insertion.first(kept)).append(tail);
        return outside + graphemeCount(window);
    };
    // Joining the insertion to its neighbours can merge or split characters at the seams, so the
    // first guess is checked and, if need be, shortened one character at a time.
    const qsizetype room = limit - countWith(0);
    qsizetype kept = graphemePrefixLength(insertion, room);
    if (kept == 0) return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, insertion.data(), insertion.size());
    while (kept > 0 && countWith(kept) > limit) {
        finder.setPosition(kept);
        kept = std::max<qsizetype>(finder.toPreviousBoundary(), 0);
    }
    return kept;
}

} // namespace ui
