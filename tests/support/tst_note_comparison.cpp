/*
 * Checks that firstDifference() returns an empty string for equal collections and one exact
 * message for unequal ones. Most rows change a base collection of two notes in one place and
 * compare the whole message, so position, id, field, offset and excerpt are covered together.
 * Offsets count UTF-16 code units from 0.
 */
#include "note_comparison.h"

#include "note_fixtures.h"
#include "notes/notes.h"

#include <QTest>

using namespace Qt::StringLiterals;

using fixtures::makeNote;
using notes::NoteList;

// Every round-trip test of the suite trusts this comparison: a field it skipped, or a collection it
// cut short, would let those tests pass over lost or garbled notes.
class TestNoteComparison : public QObject {
    Q_OBJECT

private slots:
    void namesTheFirstDifference_data() {
        QTest::addColumn<NoteList>("expected");
        QTest::addColumn<NoteList>("actual");
        QTest::addColumn<QString>("difference");

        // The arguments are id, title, microseconds after the fixtures' base time, body and link.
        // The second note leaves out body and link.
        const NoteList two{makeNote(u"a"_s, u"장보기"_s, 5, u"우유\n계란"_s, u"https://a.kr/x"_s),
                           makeNote(u"b"_s, u"회의 메모"_s, 6)};
        // Works on a copy, so the base stays intact for the rows that follow; the index must be 0
        // or 1.
        const auto changed = [&two](qsizetype index, const notes::Note &note) {
            NoteList list = two;
            list[index] = note;
            return list;
        };

        QTest::newRow("same notes") << two << two << QString();
        QTest::newRow("no notes") << NoteList() << NoteList() << QString();
        // The same microsecond count built with a different second argument: only the moment
        // counts as a difference.
        QTest::newRow("same instant at another offset")
            << two
            << changed(1,
                       notes::Note(u"b"_s, u"회의 메모"_s, QString(), std::nullopt,
                                   notes::Instant::fromMicrosecondsSinceEpoch(fixtures::jan2024 + 6, false)))
            << QString();

        // This note lacks the link as well, but the id is compared first and only the first
        // difference is named.
        QTest::newRow("id") << two << changed(0, makeNote(u"c"_s, u"장보기"_s, 5, u"우유\n계란"_s))
                            << u"note 0: id differs at code unit 0: expected \"a\", found \"c\""_s;
        QTest::newRow("title of the second note")
            << two << changed(1, makeNote(u"b"_s, u"회의 매모"_s, 6))
            << u"note 1 (id \"b\"): title differs at code unit 3: expected \"회의 메모\", found \"회의 매모\""_s;
        // The expected body has 5 code units, with the line break at 2, so the added space differs
        // at 5, just past its end.
        QTest::newRow("body, with its line break shown")
            << two << changed(0, makeNote(u"a"_s, u"장보기"_s, 5, u"우유\n계란 "_s, u"https://a.kr/x"_s))
            << u"note 0 (id \"a\"): body differs at code unit 5: expected \"우유\\n계란\", found \"우유\\n계란 \""_s;
        // An absent link is worded as such, to keep it apart from an empty one, and has no offset.
        QTest::newRow("url taken away")
            << two << changed(0, makeNote(u"a"_s, u"장보기"_s, 5, u"우유\n계란"_s))
            << u"note 0 (id \"a\"): url differs: expected \"https://a.kr/x\", found no link"_s;
        QTest::newRow("updatedAt by one microsecond")
            << two << changed(1, makeNote(u"b"_s, u"회의 메모"_s, 7))
            << u"note 1 (id \"b\"): updatedAt differs: expected %1, found %2 microseconds after the epoch"_s
                   .arg(fixtures::jan2024 + 6)
                   .arg(fixtures::jan2024 + 7);

        const QString longBody(100, u'가');
        // The excerpt starts 12 code units before the difference: 99 - 12 = 87, which leaves 13 of
        // the 100 units to show.
        QTest::newRow("end of a long body")
            << NoteList{makeNote(u"l"_s, u"t"_s, 0, longBody)}
            << NoteList{makeNote(u"l"_s, u"t"_s, 0, longBody.left(99) + u'나')}
            << u"note 0 (id \"l\"): body differs at code unit 99: expected ...\"%1\" (100 code units), "
               u"found ...\"%2나\" (100 code units)"_s.arg(QString(13, u'가'), QString(12, u'가'));
        // The emoji fills units 9 and 10 and the difference is at 9 + 2 + 11 = 22. Starting 12
        // earlier, at 10, would cut the pair in half, so the excerpt starts at 9.
        const QString emojiFirst = QString(9, u'x') + u"😀"_s + QString(11, u'y');
        QTest::newRow("emoji where the excerpt starts kept whole")
            << NoteList{makeNote(u"e"_s, u"t"_s, 0, emojiFirst + u'a')}
            << NoteList{makeNote(u"e"_s, u"t"_s, 0, emojiFirst + u'b')}
            << u"note 0 (id \"e\"): body differs at code unit 22: "
               u"expected ...\"😀%1a\" (23 code units), found ...\"😀%1b\" (23 code units)"_s.arg(
                   QString(11, u'y'));
        // Half a pair is no character of its own, so it is written as an escape; the complete pair
        // opposite is shown as it is.
        QTest::newRow("lone surrogate shown")
            << NoteList{makeNote(u"s"_s, u"t"_s, 0, u"x"_s + QChar(0xD800))}
            << NoteList{makeNote(u"s"_s, u"t"_s, 0, u"x😀"_s)}
            << u"note 0 (id \"s\"): body differs at code unit 1: expected \"x\\ud800\", found \"x😀\""_s;

        QTest::newRow("a note missing")
            << two << two.mid(0, 1)
            << u"2 notes expected, 1 found; the first missing one is note 1 (id \"b\")"_s;
        QTest::newRow("a note too many")
            << two.mid(0, 1) << two
            << u"1 note expected, 2 found; the first extra one is note 1 (id \"b\")"_s;
        // The shared notes are compared before the surplus is named, so the changed title is
        // reported and the missing note shows only in the counts.
        QTest::newRow("a note missing after a changed one")
            << two << NoteList{makeNote(u"a"_s, u"장 보기"_s, 5, u"우유\n계란"_s, u"https://a.kr/x"_s)}
            << u"2 notes expected, 1 found; note 0 (id \"a\"): title differs at code unit 1: "
               u"expected \"장보기\", found \"장 보기\""_s;
    }

    void namesTheFirstDifference() {
        QFETCH(NoteList, expected);
        QFETCH(NoteList, actual);
        QFETCH(QString, difference);
        QCOMPARE(testsupport::firstDifference(expected, actual), difference);
    }
};

QTEST_GUILESS_MAIN(TestNoteComparison)
#include "tst_note_comparison.moc"
