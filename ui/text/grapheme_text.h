#pragma once

#include <QStringView>

namespace ui {

// User-perceived characters (extended grapheme clusters) of a text.
[[nodiscard]] qsizetype graphemeCount(QStringView text);
// Code units taken by the first `graphemes` user-perceived characters of the text.
[[nodiscard]] qsizetype graphemePrefixLength(QStringView text, qsizetype graphemes);

// Whether the texts are equal. Texts handed on without a copy share their data and compare at once,
// where comparing a document's megabytes would read them all.
[[nodiscard]] bool sameText(QStringView a, QStringView b);

// An edit seen as the replacement of one run of code units: `before` = P + removed + S and
// `after` = P + inserted + S, with P and S as long as possible.
struct TextChange {
    qsizetype start = 0;
    qsizetype removed = 0;
    qsizetype inserted = 0;
};
[[nodiscard]] TextChange textChange(QStringView before, QStringView after);
// The same change placed as early as it can go: where equal characters leave its place open (a
// letter typed before the same letter), the earliest of the places, with S as long as possible.
[[nodiscard]] TextChange earliestTextChange(QStringView before, QStringView after);

// Counts the user-perceived characters of `after` from those of `before`, looking only at the
// changed run and its neighbourhood, so that an edit of a long text costs little.
[[nodiscard]] qsizetype graphemeCountAfterChange(QStringView before, qsizetype beforeCount, QStringView after,
                                                 const TextChange &change);

// How many code units of the inserted run of `after` can stay so that the whole text holds at most
// `limit` user-perceived characters; the kept part is a prefix of the insertion that ends on a
// character boundary. `afterCount` is the count of the whole of `after`.
[[nodiscard]] qsizetype insertionThatFits(QStringView after, qsizetype afterCount, const TextChange &change,
                                          qsizetype limit);

} // namespace ui
