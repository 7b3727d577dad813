#include "ui/text/clicked_unit.h"
#include "ui/text/text_chunks.h"

#include <QGuiApplication>
#include <QTest>

using namespace Qt::StringLiterals;

using ui::ClickedUnit;
using Range = ClickedUnit::Range;

namespace {

// "one two three" on its first line, "four five" on the second.
const QString text = u"one two three\nfour five"_s;

struct Chunks {
    ui::TextChunks chunks;
    Chunks() {
        chunks.setFont(QFont(u"Noto Sans KR"_s, 11));
        chunks.setWidth(600);
        chunks.setText(text);
        chunks.layOut(0, 1e6);
    }
    // The horizontal place of the middle of the text between two positions on one line.
    qreal middle(qsizetype from, qsizetype to) {
        return (chunks.cursorRect(from).x() + chunks.cursorRect(to).x()) / 2;
    }
};

} // namespace

// What a drag or a Shift+click makes of the selection after a double- or triple-click.
class ClickedUnitTest : public QObject {
    Q_OBJECT

private slots:
    void wordGrowsByWholeWords();
    void wordStaysBetweenWords();
    void paragraphGrowsByWholeParagraphs();
    void clearedIsNotSet();
};

void ClickedUnitTest::wordGrowsByWholeWords() {
    Chunks c;
    ClickedUnit clicked;
    clicked.setWord({4, 7}); // "two"
    QVERIFY(clicked.isSet());
    // Inside the word: the word.
    QCOMPARE(clicked.extendedTo(c.chunks, 5, c.middle(5, 6)), (Range{4, 7}));
    // Over "three": from the start of "two" to the end of "three".
    QCOMPARE(clicked.extendedTo(c.chunks, 9, c.middle(9, 10)), (Range{4, 13}));
    // Back over "one": anchored at the end of "two", to the start of "one".
    QCOMPARE(clicked.extendedTo(c.chunks, 1, c.middle(1, 2)), (Range{7, 0}));
    // Down over "five" on the next line.
    QCOMPARE(clicked.extendedTo(c.chunks, 20, c.middle(20, 21)), (Range{4, 23}));
}

void ClickedUnitTest::wordStaysBetweenWords() {
    Chunks c;
    ClickedUnit clicked;
    clicked.setWord({4, 7});
    // A position in "three" with the pointer past the end of the line: no word under it.
    QCOMPARE(clicked.extendedTo(c.chunks, 13, c.chunks.cursorRect(13).x() + 200), std::nullopt);
}

void ClickedUnitTest::paragraphGrowsByWholeParagraphs() {
    Chunks c;
    ClickedUnit clicked;
    clicked.setParagraph({14, 23}); // "four five"
    QCOMPARE(clicked.extendedTo(c.chunks, 16, 0), (Range{14, 23}));
    // Up into the first paragraph: anchored at the end of the clicked one, to the start of the text.
    QCOMPARE(clicked.extendedTo(c.chunks, 5, 0), (Range{23, 0}));

    clicked.setParagraph({0, 14}); // "one two three\n"
    QCOMPARE(clicked.extendedTo(c.chunks, 20, 0), (Range{0, 23}));
}

void ClickedUnitTest::clearedIsNotSet() {
    ClickedUnit clicked;
    QVERIFY(!clicked.isSet());
    clicked.setWord({0, 3});
    clicked.clear();
    QVERIFY(!clicked.isSet());
    clicked.setParagraph({0, 3});
    QVERIFY(clicked.isSet());
}

QTEST_MAIN(ClickedUnitTest)
#include "tst_clicked_unit.moc"
