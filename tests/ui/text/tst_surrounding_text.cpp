/*
 * Checks which part of a text surroundingRange picks for a cursor: from the nearest line break
 * before it to the nearest one after it, but no further than the reach on either side. Positions
 * are code units, the start included and the end not, and the breaks themselves stay outside the
 * range.
 */
#include "ui/text/surrounding_text.h"

#include <QTest>

using namespace Qt::StringLiterals;

using Range = std::pair<qsizetype, qsizetype>;

// The text an input method is shown around the cursor: its paragraph, bounded each way.
class SurroundingTextTest : public QObject {
    Q_OBJECT

private slots:
    void range_data();
    void range();
};

void SurroundingTextTest::range_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("cursor");
    QTest::addColumn<qsizetype>("reach");
    QTest::addColumn<qsizetype>("from");
    QTest::addColumn<qsizetype>("to");
    QTest::newRow("one short paragraph")
        << u"메모 한 줄"_s << qsizetype(2) << qsizetype(256) << qsizetype(0) << qsizetype(6);
    // The breaks are at 2 and 7, so the range runs from 3, just after the first, up to 7.
    QTest::newRow("the middle paragraph")
        << u"ab\ncdef\ngh"_s << qsizetype(5) << qsizetype(256) << qsizetype(3) << qsizetype(7);
    QTest::newRow("right after a line break")
        << u"ab\ncd"_s << qsizetype(3) << qsizetype(256) << qsizetype(3) << qsizetype(5);
    QTest::newRow("right before a line break")
        << u"ab\ncd"_s << qsizetype(2) << qsizetype(256) << qsizetype(0) << qsizetype(2);
    // The range starts after the whole "\r\n" at 2 and 3, and ends before the "\r" at 6.
    QTest::newRow("\\r\\n") << u"ab\r\ncd\r\nef"_s << qsizetype(5) << qsizetype(256) << qsizetype(4)
                            << qsizetype(6);
    QTest::newRow("paragraph separators")
        << u"ab\u2029cd\u2028ef"_s << qsizetype(4) << qsizetype(256) << qsizetype(3) << qsizetype(5);
    QTest::newRow("a long paragraph, bounded")
        << u"x"_s.repeated(10000) << qsizetype(5000) << qsizetype(256) << qsizetype(4744) << qsizetype(5256);
    QTest::newRow("bounded at the start")
        << u"x"_s.repeated(1000) << qsizetype(10) << qsizetype(256) << qsizetype(0) << qsizetype(266);
    QTest::newRow("bounded at the end")
        << u"x"_s.repeated(1000) << qsizetype(990) << qsizetype(256) << qsizetype(734) << qsizetype(1000);
    // The paragraph starts at 3, but the reach from 8 ends at 4, so the range starts one unit
    // inside the paragraph.
    QTest::newRow("a break just out of reach")
        << u"ab\n"_s + u"x"_s.repeated(10) << qsizetype(8) << qsizetype(4) << qsizetype(4) << qsizetype(12);
    QTest::newRow("empty text") << QString() << qsizetype(0) << qsizetype(256) << qsizetype(0)
                                << qsizetype(0);
}

void SurroundingTextTest::range() {
    QFETCH(QString, text);
    QFETCH(qsizetype, cursor);
    QFETCH(qsizetype, reach);
    QFETCH(qsizetype, from);
    QFETCH(qsizetype, to);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(ui::surroundingRange(text, cursor, reach), (Range{from, to}));
}

QTEST_APPLESS_MAIN(SurroundingTextTest)
#include "tst_surrounding_text.moc"
