#include "ui/text/chunk_layout.h"
#include "ui/text/layout_lines.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

ui::ChunkLayout laidOut(const QString &text, int preeditAt = -1, const QString &preedit = QString()) {
    QFont font;
    font.setPixelSize(16);
    return ui::layOutChunk(text, {font, 400, false, std::ceil(QFontMetricsF(font).lineSpacing())}, preeditAt,
                           preedit);
}

} // namespace

// Reading a chunk's layout line by line: where the cursor may stand at a line's end and which
// offset a point on a line is nearest to.
class LayoutLinesTest : public QObject {
    Q_OBJECT

private slots:
    void lastOffset_data();
    void lastOffset();
    void lineAtPastTheEndIsTheLastLine();
    void nearestOffset_data();
    void nearestOffset();
    void pointerOverTrailingSpaces();
};

void LayoutLinesTest::lastOffset_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("preeditAt");
    QTest::addColumn<QString>("preedit");
    QTest::newRow("before a line break") << u"abc\ndef"_s << 0 << 3 << -1 << QString();
    QTest::newRow("before \\r\\n") << u"abc\r\ndef"_s << 0 << 3 << -1 << QString();
    QTest::newRow("the last line") << u"abc\ndef"_s << 1 << 7 << -1 << QString();
    QTest::newRow("an empty line") << u"abc\n\ndef"_s << 1 << 4 << -1 << QString();
    QTest::newRow("with a pre-edit before the break") << u"abc\ndef"_s << 0 << 4 << 1 << u"하"_s;
    QTest::newRow("with a pre-edit at the break") << u"abc\ndef"_s << 0 << 4 << 3 << u"하"_s;
    QTest::newRow("with a pre-edit on the line after") << u"abc\r\ndef"_s << 1 << 9 << 6 << u"하"_s;
}

void LayoutLinesTest::lastOffset() {
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(int, last);
    QFETCH(int, preeditAt);
    QFETCH(QString, preedit);
    const ui::ChunkLayout chunk = laidOut(text, preeditAt, preedit);
    QCOMPARE(ui::lastOffsetOn(*chunk.layout, chunk.layout->lineAt(line)), last);
}

void LayoutLinesTest::lineAtPastTheEndIsTheLastLine() {
    const ui::ChunkLayout chunk = laidOut(u"abc\ndef\nghi"_s);
    QCOMPARE(ui::lineAt(*chunk.layout, 5).lineNumber(), 1);
    QCOMPARE(ui::lineAt(*chunk.layout, 11).lineNumber(), 2);
    QCOMPARE(ui::lineAt(*chunk.layout, 100).lineNumber(), 2);
}

void LayoutLinesTest::nearestOffset_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<qreal>("x");
    QTest::addColumn<int>("offset");
    QTest::newRow("left of the line") << u"abc\ndef"_s << 1 << qreal(-10) << 4;
    QTest::newRow("right of the last line") << u"abc\ndef"_s << 1 << qreal(1000) << 7;
    QTest::newRow("left of the first line") << u"abc\ndef"_s << 0 << qreal(-1) << 0;
    // Past the spaces at the end of a line the pointer is nearest to the last of them, not to the
    // place after the line break.
    QTest::newRow("over spaces before a line break") << u"ab   \ncd"_s << 0 << qreal(1000) << 5;
}

void LayoutLinesTest::nearestOffset() {
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(qreal, x);
    QFETCH(int, offset);
    const ui::ChunkLayout chunk = laidOut(text);
    const QTextLine textLine = chunk.layout->lineAt(line);
    QCOMPARE(ui::offsetNearest(*chunk.layout, textLine, x), offset);
}

// A pointer over the spaces before a line break is nearest to the place between them where it is,
// as in the toolkit's text, not to the end of the line.
void LayoutLinesTest::pointerOverTrailingSpaces() {
    const ui::ChunkLayout chunk = laidOut(u"ab   \ncd"_s);
    const QTextLine line = chunk.layout->lineAt(0);
    for (int offset = 2; offset <= 5; ++offset) {
        const qreal x = line.cursorToX(offset) + 1;
        QCOMPARE(ui::offsetNearest(*chunk.layout, line, x), offset);
    }
}

QTEST_MAIN(LayoutLinesTest)
#include "tst_layout_lines.moc"
