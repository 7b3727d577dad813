/*
 * Compares two note lists position by position and puts the first difference into words, or gives
 * an empty text when there is none. The work narrows step by step: the lists are walked to the
 * first unequal pair of notes, that pair to its first unequal field, and a text field to its first
 * unequal code unit, around which a short quoted excerpt is cut. Nothing is kept between calls,
 * and the inputs are only read.
 */
#include "note_comparison.h"

using namespace Qt::StringLiterals;

namespace testsupport {
namespace {

// How much of a long text a message shows around the first difference.
constexpr qsizetype shownBefore = 12;
constexpr qsizetype shownLength = 40;

// Needs an index inside the text. Only the direct neighbour counts, so in high, high, low the
// first unit is alone and the other two form a pair.
bool pairedAt(const QString &text, qsizetype i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate()) return i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate()) return i > 0 && text.at(i - 1).isHighSurrogate();
    return true;
}

// The part of `text` from `from` on, at most shownLength code units and never half a surrogate pair,
// in quotes, with line breaks, control characters and lone surrogates escaped so that the message
// shows them; "..." marks what was left out.
QString excerpt(const QString &text, qsizetype from) {
    // With `from` 30 in a text of 100 units the excerpt covers 18 up to 58; with `from` 5 the
    // start is clamped from -7 to 0.
    qsizetype begin = qBound(qsizetype(0), from - shownBefore, text.size());
    if (begin > 0 && begin < text.size() && text.at(begin).isLowSurrogate() && pairedAt(text, begin)) --begin;
    qsizetype end = qMin(text.size(), begin + shownLength);
    // Takes the second half of a pair along instead of splitting it, so the excerpt can grow to 41
    // units.
    if (end < text.size() && text.at(end).isLowSurrogate() && pairedAt(text, end)) ++end;

    QString out = begin > 0 ? QStringLiteral("...\"") : QStringLiteral("\"");
    for (qsizetype i = begin; i < end; ++i) {
        const QChar c = text.at(i);
        if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'"' || c == u'\\')
            out += u'\\' + QString(c);
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f || !pairedAt(text, i))
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    out += end < text.size() ? QStringLiteral("\"...") : QStringLiteral("\"");
    if (begin > 0 || end < text.size()) out += QStringLiteral(" (%1 code units)").arg(text.size());
    return out;
}

// Where two different texts first differ, and both from a little before there.
QString textDifference(const QString &expected, const QString &actual) {
    // When one text is the start of the other, the loop stops at the shorter length: "abc" against
    // "abcd" differs at code unit 3.
    qsizetype at = 0;
    while (at < expected.size() && at < actual.size() && expected.at(at) == actual.at(at))
        ++at;
    // The two excerpts go into one arg() call, so a "%3" inside the first is not taken for a
    // placeholder.
    return QStringLiteral("at code unit %1: expected %2, found %3")
        .arg(at)
        .arg(excerpt(expected, at), excerpt(actual, at));
}

// An absent link stays unquoted, which tells it apart from a link that is an empty text, shown as
// "".
QString urlText(const std::optional<QString> &url) {
    return url ? excerpt(*url, 0) : QStringLiteral("no link");
}

QString noteCount(qsizetype count) {
    return count == 1 ? QStringLiteral("1 note") : QStringLiteral("%1 notes").arg(count);
}

// The first field in which the two notes differ, or empty.
QString noteDifference(qsizetype index, const notes::Note &e, const notes::Note &a) {
    // The id comes first because the messages for the other fields name the note by the expected
    // id alone.
    if (e.id() != a.id())
        return QStringLiteral("note %1: id differs %2").arg(index).arg(textDifference(e.id(), a.id()));
    const QString where = QStringLiteral("note %1 (id %2): ").arg(index).arg(excerpt(e.id(), 0));
    if (e.title() != a.title()) return where + u"title differs "_s + textDifference(e.title(), a.title());
    if (e.body() != a.body()) return where + u"body differs "_s + textDifference(e.body(), a.body());
    if (e.url() != a.url())
        return where +
               QStringLiteral("url differs: expected %1, found %2").arg(urlText(e.url()), urlText(a.url()));
    const qint64 expectedUs = e.updatedAt().microsecondsSinceEpoch();
    const qint64 actualUs = a.updatedAt().microsecondsSinceEpoch();
    if (expectedUs != actualUs)
        return where + QStringLiteral("updatedAt differs: expected %1, found %2 microseconds after the epoch")
                           .arg(expectedUs)
                           .arg(actualUs);
    return {};
}

} // namespace

QString firstDifference(const notes::NoteList &expected, const notes::NoteList &actual) {
    const qsizetype common = qMin(expected.size(), actual.size());
    QString difference;
    for (qsizetype i = 0; i < common && difference.isEmpty(); ++i)
        difference = noteDifference(i, expected.at(i), actual.at(i));
    if (expected.size() == actual.size()) return difference;

    // Expected a, b, c against a, c gives "3 notes expected, 2 found", followed by the id
    // difference at note 1.
    const QString count =
        noteCount(expected.size()) + u" expected, "_s + QString::number(actual.size()) + u" found"_s;
    if (!difference.isEmpty()) return count + u"; "_s + difference;
    // Here all common positions match, so index `common` is the first note that only the longer
    // list has.
    if (expected.size() > actual.size())
        return count + QStringLiteral("; the first missing one is note %1 (id %2)")
                           .arg(common)
                           .arg(excerpt(expected.at(common).id(), 0));
    return count + QStringLiteral("; the first extra one is note %1 (id %2)")
                       .arg(common)
                       .arg(excerpt(actual.at(common).id(), 0));
}

} // namespace testsupport
