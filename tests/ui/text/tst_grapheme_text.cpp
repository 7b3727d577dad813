/*
 * Checks how text is counted and cut in user-perceived characters while positions stay in UTF-16
 * code units. Literal rows pin down the counting itself; the change tests then hold textChange and
 * earliestTextChange against slow loops written here, and an updated count against a full recount.
 * The later tests build on those results: how much of an insertion fits a limit, and when
 * GraphemeLimiter asks for a cut. Qt Test runs each private slot, once per row where a slot of the
 * same name ending in _data fills a table.
 */
#include "ui/text/grapheme_limiter.h"
#include "ui/text/grapheme_text.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace ui;

namespace {

const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s; // one character, 8 code units
const QString smile = u"\U0001F600"_s;                                  // one character, 2 code units
const QString eAcute = u"e\u0301"_s;                                    // one character, 2 code units
const QString hanJamo = u"\u1112\u1161\u11AB"_s;                        // 한 as conjoining jamo
const QString korea = u"\U0001F1F0\U0001F1F7"_s;                        // a flag: one character

QString repeated(const QString &piece, int times) {
    return piece.repeated(times);
}

// Hangul syllables in no repeating order, so that where an edit lies is never ambiguous.
QString syllables(int length) {
    QString text;
    // 7919 shares no factor with 11172, the number of precomposed syllables from U+AC00 on, so the
    // first 11172 syllables all differ. The product stays well within int for the lengths used
    // here.
    for (int i = 0; i < length; ++i)
        text.append(QChar(char16_t(0xAC00 + (i * 7919) % 11172)));
    return text;
}

// The shared start and end found one character at a time, the plain reading of the definition.
qsizetype sharedStartByCharacter(QStringView a, QStringView b, qsizetype bound) {
    qsizetype i = 0;
    // Both views are indexed without a size check, so the bound must not exceed the shorter of the
    // two.
    while (i < bound && a[i] == b[i])
        ++i;
    return i;
}

// Steps back from the last unit of each text, so the ends line up even when the sizes differ:
// "abo4" and "abbo4" share "bo4", 3 units.
qsizetype sharedEndByCharacter(QStringView a, QStringView b, qsizetype bound) {
    qsizetype i = 0;
    while (i < bound && a[a.size() - 1 - i] == b[b.size() - 1 - i])
        ++i;
    return i;
}

} // namespace

class GraphemeTextTest : public QObject {
    Q_OBJECT

private slots:
    void counts_data();
    void counts();
    void changeKeepsTheLongestSharedRuns_data();
    void changeKeepsTheLongestSharedRuns();
    void sameText_data();
    void sameText();
    void countAfterChange_data();
    void countAfterChange();
    void insertionThatFits_data();
    void insertionThatFits();
    void limiterCutsOnlyOutsideComposition();
    void limiterRefusesTypingIntoFullText_data();
    void limiterRefusesTypingIntoFullText();
};

void GraphemeTextTest::counts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("count");
    QTest::newRow("empty") << QString() << qsizetype(0);
    QTest::newRow("ascii") << u"hello"_s << qsizetype(5);
    QTest::newRow("hangul syllables") << u"한글 메모"_s << qsizetype(5);
    QTest::newRow("conjoining jamo") << hanJamo + hanJamo << qsizetype(2);
    QTest::newRow("surrogate pair") << smile + u"a"_s << qsizetype(2);
    QTest::newRow("zwj sequence") << family + family << qsizetype(2);
    QTest::newRow("combining mark") << eAcute + eAcute + u"e"_s << qsizetype(3);
    // Regional indicators pair up from the left: five of them make two flags and one left alone, 3
    // characters.
    QTest::newRow("flags pair up") << korea + korea + u"\U0001F1F0"_s << qsizetype(3);
    QTest::newRow("crlf is one") << u"a\r\nb"_s << qsizetype(3);
}

void GraphemeTextTest::counts() {
    QFETCH(QString, text);
    QFETCH(qsizetype, count);
    QCOMPARE(graphemeCount(text), count);
    // Asking for as many characters as the text has must reach its last code unit: two families
    // are 2 characters but 16 units.
    QCOMPARE(graphemePrefixLength(text, count), text.size());
}

// The texts are compared a block of code units at a time; edits on either side of a block's edge,
// at both ends of the text and across blocks must come out as the character-by-character reading.
void GraphemeTextTest::changeKeepsTheLongestSharedRuns_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    for (const int length : {0, 1, 255, 256, 257, 1000, 1024}) {
        const QString text = syllables(length);
        for (const int at : {0, 1, 255, 256, 257, 511, 512, length - 1, length}) {
            // The list holds places that the shorter texts don't have: length 0 gives -1 for
            // length - 1, and length 1 has no place 255.
            if (at < 0 || at > length) continue;
            const QString where = u"%1 at %2"_s.arg(length).arg(at);
            QTest::addRow("%s: type", qPrintable(where)) << text << QString(text).insert(at, u'x');
            // The run begins with the same syllables as the text. Put at 0 into 1000 units, it
            // leaves 300 shared at the start and 700 at the end, so textChange must say 300 and
            // earliestTextChange 0.
            QTest::addRow("%s: type a run", qPrintable(where))
                << text << QString(text).insert(at, syllables(300));
            // At the very end there is no unit left to delete or replace.
            if (at < length) {
                QTest::addRow("%s: delete", qPrintable(where)) << text << QString(text).remove(at, 1);
                // QString::remove stops at the end of the text, so a cut at 999 of 1000 units
                // takes just one.
                QTest::addRow("%s: cut across blocks", qPrintable(where))
                    << text << QString(text).remove(at, 300);
                QTest::addRow("%s: replace", qPrintable(where))
                    << text << QString(text).replace(at, 1, u"y"_s);
            }
        }
        QTest::addRow("%d: unchanged", length) << text << QString(text);
    }
    // A letter typed next to the same letter can go on either side of it.
    QTest::newRow("into a run of one letter") << u"a"_s.repeated(600) << u"a"_s.repeated(601);
}

void GraphemeTextTest::changeKeepsTheLongestSharedRuns() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    const qsizetype shorter = std::min(before.size(), after.size());

    const qsizetype prefix = sharedStartByCharacter(before, after, shorter);
    // The end may only use what the start has left over. Unbounded, "aa" to "aaa" would share 2
    // units at both ends, and the removed length would come out as 2 - 2 - 2 = -2.
    const qsizetype suffix = sharedEndByCharacter(before, after, shorter - prefix);
    const TextChange change = textChange(before, after);
    QCOMPARE(change.start, prefix);
    QCOMPARE(change.removed, before.size() - prefix - suffix);
    QCOMPARE(change.inserted, after.size() - prefix - suffix);

    // The earliest reading measures the end first and gives the start what remains, which moves
    // the change as far left as it can go.
    const qsizetype earliestSuffix = sharedEndByCharacter(before, after, shorter);
    const qsizetype earliestPrefix = sharedStartByCharacter(before, after, shorter - earliestSuffix);
    const TextChange earliest = earliestTextChange(before, after);
    QCOMPARE(earliest.start, earliestPrefix);
    QCOMPARE(earliest.removed, before.size() - earliestPrefix - earliestSuffix);
    QCOMPARE(earliest.inserted, after.size() - earliestPrefix - earliestSuffix);
}

void GraphemeTextTest::sameText_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    const QString text = syllables(1000);
    QTest::newRow("one text, shared") << text << text << true;
    // Building from a pointer and a size copies the units, so equality can't be settled by both
    // strings sharing one buffer.
    QTest::newRow("equal copies") << text << QString(text.constData(), text.size()) << true;
    QTest::newRow("one unit differs") << text << QString(text).replace(999, 1, u"x"_s) << false;
    QTest::newRow("a prefix") << text << text.left(999) << false;
    QTest::newRow("both empty") << QString() << u""_s << true;
}

void GraphemeTextTest::sameText() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    // The ui:: prefix is needed: inside this slot the plain name would find the slot itself.
    QCOMPARE(ui::sameText(a, b), same);
    QCOMPARE(ui::sameText(b, a), same);
    // A view of the start of a text shares its data and its first unit with the whole.
    QVERIFY(!ui::sameText(QStringView(a).first(a.size() / 2), a) || a.isEmpty());
}

void GraphemeTextTest::countAfterChange_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    const QString plain = u"abc 가나다 "_s.repeated(20);
    QTest::newRow("type at end") << plain << plain + u"x"_s;
    QTest::newRow("type in middle") << plain << plain.left(50) + u"한"_s + plain.mid(50);
    QTest::newRow("delete in middle") << plain << plain.left(40) + plain.mid(47);
    // One unit is added but no character: the "e" takes the mark, and the count stays 160 + 1 +
    // 160 = 321.
    QTest::newRow("combining mark joins the character before")
        << plain + u"e"_s + plain << plain + eAcute + plain;
    // The text grows by a unit while the count falls, from 322 to 321, because the joiner makes
    // one character of two.
    QTest::newRow("zwj joins two emoji")
        << plain + smile + smile + plain << plain + smile + u"\u200D"_s + smile + plain;
    QTest::newRow("jamo vowel joins a leading jamo")
        << plain + u"\u1112"_s + plain << plain + u"\u1112\u1161"_s + plain;
    // One more regional indicator in front changes how every later one pairs up.
    QTest::newRow("flag run re-pairs")
        << plain + korea + korea + korea + plain << plain + u"\U0001F1F0"_s + korea + korea + korea + plain;
    QTest::newRow("replace everything") << plain << repeated(family, 30);
    // Both emoji start with the same high surrogate, so the shared start is 41 units, not 40, and
    // the change begins inside a surrogate pair. The count must still go from 40 to 41.
    QTest::newRow("only emoji") << repeated(smile, 40) << repeated(smile, 20) + family + repeated(smile, 20);
    QTest::newRow("from empty") << QString() << plain;
    QTest::newRow("to empty") << plain << QString();
}

void GraphemeTextTest::countAfterChange() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    const TextChange change = textChange(before, after);
    QCOMPARE(before.first(change.start), after.first(change.start));
    // What lies outside the change is equally long in both texts; with the shared start checked
    // above, this ties the removed and inserted lengths together.
    QCOMPARE(before.size() - change.removed, after.size() - change.inserted);
    // The old count is an input, so the result is right only if the count handed in belongs to the
    // text before the change.
    QCOMPARE(graphemeCountAfterChange(before, graphemeCount(before), after, change), graphemeCount(after));
}

void GraphemeTextTest::insertionThatFits_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<qsizetype>("limit");
    QTest::addColumn<QString>("expected");
    const QString nine = u"123456789"_s;
    QTest::newRow("within the limit") << nine << nine + u"0"_s << qsizetype(10) << nine + u"0"_s;
    QTest::newRow("paste into empty keeps the first characters")
        << QString() << u"가나다라마바"_s << qsizetype(4) << u"가나다라"_s;
    QTest::newRow("typing into a full text is refused")
        << nine + u"0"_s << u"12345x67890"_s << qsizetype(10) << nine + u"0"_s;
    // The whole text would be 8 characters; 4 are old, so 2 of the 4 pasted ones fit.
    QTest::newRow("paste in the middle keeps the text around it")
        << u"abcd"_s << u"abXYZWcd"_s << qsizetype(6) << u"abXYcd"_s;
    QTest::newRow("emoji count once")
        << QString() << repeated(smile, 160) << qsizetype(150) << repeated(smile, 150);
    // Three families take 24 of the 40 inserted units; the cut must fall between sequences, not
    // inside one.
    QTest::newRow("zwj sequences are not split")
        << QString() << repeated(family, 5) << qsizetype(3) << repeated(family, 3);
    QTest::newRow("jamo syllables are not split")
        << u"ab"_s << u"ab"_s + hanJamo + hanJamo << qsizetype(3) << u"ab"_s + hanJamo;
    // The mark adds no character, so a text already at 10 of 10 may still take it.
    QTest::newRow("a combining mark on a full text joins the last character")
        << nine + u"e"_s << nine + eAcute << qsizetype(10) << nine + eAcute;
}

void GraphemeTextTest::insertionThatFits() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(qsizetype, limit);
    QFETCH(QString, expected);
    const TextChange change = textChange(before, after);
    // The result is a length in code units from the start of the change, while the limit and the
    // count are in characters. Removing the rest of the insertion gives the text that should
    // remain.
    const qsizetype kept = ui::insertionThatFits(after, graphemeCount(after), change, limit);
    QString result = after;
    result.remove(change.start + kept, change.inserted - kept);
    QCOMPARE(result, expected);
}

void GraphemeTextTest::limiterCutsOnlyOutsideComposition() {
    GraphemeLimiter limiter;
    limiter.setLimit(3);
    QSignalSpy cuts(&limiter, &GraphemeLimiter::cutRequested);
    limiter.setText(u"가나"_s);
    limiter.setComposing(true);
    limiter.setText(u"가나다라"_s);
    // Text being composed is counted at once, 4 against a limit of 3, but no cut is asked for
    // while the composition lasts.
    QCOMPARE(limiter.count(), 4);
    QCOMPARE(cuts.count(), 0);
    // Ending the composition must ask for the cut by itself; no further setText follows.
    limiter.setComposing(false);
    QCOMPARE(cuts.count(), 1);
    // The signal carries the start and the end of the cut, the end not included: 3 to 4 is the
    // fourth syllable.
    QCOMPARE(cuts.at(0), (QVariantList{3, 4}));
}

// Typing into a full text is cut where it was typed, also next to the same letter, where the texts
// alone leave the place open: the earliest place, so that the field's cursor (after what was typed)
// ends before the cut.
void GraphemeTextTest::limiterRefusesTypingIntoFullText_data() {
    QTest::addColumn<QString>("full");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariantList>("cut");
    QTest::newRow("before clusters") << family + smile << 2 << u"x"_s + family + smile << QVariantList{0, 1};
    // The shared end "bo4" is taken first and leaves "a" for the start, so the first of the two
    // letters is cut, 1 to 2.
    QTest::newRow("before the same letter") << u"abo4"_s << 4 << u"abbo4"_s << QVariantList{1, 2};
    QTest::newRow("into a run of it") << u"aa"_s << 2 << u"aaa"_s << QVariantList{0, 1};
    // Measuring the start first would give 2 to 4 instead; both readings leave "ab!", but the cut
    // must be the earlier one.
    QTest::newRow("a word next to itself") << u"ab!"_s << 3 << u"abab!"_s << QVariantList{0, 2};
}

void GraphemeTextTest::limiterRefusesTypingIntoFullText() {
    QFETCH(QString, full);
    QFETCH(int, limit);
    QFETCH(QString, typed);
    QFETCH(QVariantList, cut);
    GraphemeLimiter limiter;
    limiter.setLimit(limit);
    QSignalSpy cuts(&limiter, &GraphemeLimiter::cutRequested);
    // A text exactly at the limit is allowed. It also becomes the text that the next one is
    // compared with.
    limiter.setText(full);
    QCOMPARE(cuts.count(), 0);
    limiter.setText(typed);
    QCOMPARE(cuts.count(), 1);
    QCOMPARE(cuts.at(0), cut);
}

// Starts a QCoreApplication without the GUI part, as nothing here draws or needs a font.
QTEST_GUILESS_MAIN(GraphemeTextTest)
#include "tst_grapheme_text.moc"
