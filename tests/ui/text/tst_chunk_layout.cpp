/*
 * Lays out short texts with layOutChunk and checks the result through the QTextLayout it returns,
 * the total height and the flag that says whether context was kept. The tests build their style
 * with one helper, so expected heights are multiples of the line spacing they pass in. Offsets are
 * the common thread: line starts, the pre-edit position and the context length are all counted in
 * UTF-16 code units of the text. Pixel positions are compared exactly only where they must be 0,
 * since other values depend on the font found.
 */
#include "ui/text/chunk_layout.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

using ui::ChunkLayoutStyle;
using ui::layOutChunk;

namespace {

// The spacing is rounded up to a whole pixel, and the tests multiply this same value to get the
// height they expect.
ChunkLayoutStyle style(qreal width) {
    QFont font;
    font.setPixelSize(16);
    return {font, width, false, std::ceil(QFontMetricsF(font).lineSpacing())};
}

} // namespace

// One chunk's layout, which the view's cursor, hit-testing and drawing all read by text offsets.
class ChunkLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void lineBreaksKeepTheOffsets_data();
    void lineBreaksKeepTheOffsets();
    void emptyTextIsOneLine();
    void noWidthMeansNoWrapping();
    void rightToLeftParagraphsAlignRight();
    void preeditTakesItsPlace();
    void contextGetsAHiddenLine_data();
    void contextGetsAHiddenLine();
};

void ChunkLayoutTest::lineBreaksKeepTheOffsets_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("lineStarts");
    QTest::newRow("\\n") << u"ab\ncd"_s << QList<int>{0, 3};
    QTest::newRow("\\r\\n") << u"ab\r\ncd"_s << QList<int>{0, 4};
    QTest::newRow("\\r") << u"ab\rcd"_s << QList<int>{0, 3};
    QTest::newRow("line separator") << u"ab\u2028cd"_s << QList<int>{0, 3};
    QTest::newRow("paragraph separator") << u"ab\u2029cd"_s << QList<int>{0, 3};
    // The breaks end at offsets 1, 3 and 4, so the last line is empty and starts at the text's
    // size.
    QTest::newRow("empty lines") << u"\n\r\n\n"_s << QList<int>{0, 1, 3, 4};
}

// Every line break ends a line, and a "\r\n" stays two code units, so that offsets in the layout
// are offsets in the text.
void ChunkLayoutTest::lineBreaksKeepTheOffsets() {
    QFETCH(QString, text);
    QFETCH(QList<int>, lineStarts);
    const auto [layout, height, context] = layOutChunk(text, style(400));
    QCOMPARE(layout->text().size(), text.size());
    QList<int> starts;
    for (int i = 0; i < layout->lineCount(); ++i)
        starts.append(layout->lineAt(i).textStart());
    QCOMPARE(starts, lineStarts);
    // The line after a final break counts too: the four starts of "empty lines" need four line
    // spacings.
    QCOMPARE(height, lineStarts.size() * style(400).lineSpacing);
}

// A null string has no characters to lay out, yet the chunk must still be one line high.
void ChunkLayoutTest::emptyTextIsOneLine() {
    const ChunkLayoutStyle s = style(400);
    const auto [layout, height, context] = layOutChunk(QString(), s);
    QCOMPARE(layout->lineCount(), 1);
    QCOMPARE(height, s.lineSpacing);
}

void ChunkLayoutTest::noWidthMeansNoWrapping() {
    const QString text = u"다음 주 발표 준비 "_s.repeated(50);
    QCOMPARE(layOutChunk(text, style(0)).layout->lineCount(), 1);
    // The text is 11 code units repeated 50 times; the loose bound of 5 lines leaves room for
    // different fonts.
    QVERIFY(layOutChunk(text, style(200)).layout->lineCount() > 5);
}

void ChunkLayoutTest::rightToLeftParagraphsAlignRight() {
    const ChunkLayoutStyle s = style(400);
    const auto [layout, height, context] = layOutChunk(u"abc\n\u05D0\u05D1\u05D2\nabc"_s, s);
    QCOMPARE(layout->lineCount(), 3);
    QCOMPARE(layout->lineAt(0).position().x(), 0);
    // The Hebrew line starts at the right edge less its own width, which varies by font, so only
    // the half is checked.
    QVERIFY(layout->lineAt(1).position().x() > s.width / 2);
    QCOMPARE(layout->lineAt(2).position().x(), 0);
    // While composing, the chunk is laid out from the left.
    const auto composing = layOutChunk(u"abc\n\u05D0\u05D1\u05D2"_s, s, 1, u"하"_s);
    QCOMPARE(composing.layout->lineAt(1).position().x(), 0);
}

void ChunkLayoutTest::preeditTakesItsPlace() {
    const auto [layout, height, context] = layOutChunk(u"ab"_s, style(400), 1, u"하"_s);
    QCOMPARE(layout->preeditAreaPosition(), 1);
    QCOMPARE(layout->preeditAreaText(), u"하"_s);
    QVERIFY(layout->lineAt(0).cursorToX(2) > layout->lineAt(0).cursorToX(1));
}

// Characters given as context before a place where a paragraph goes on get a first line of their
// own that takes no height; where that line cannot end right after them, they are left out.
void ChunkLayoutTest::contextGetsAHiddenLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("context");
    QTest::addColumn<bool>("kept");
    QTest::newRow("after a space") << u"alpha beta gamma"_s << 6 << true;
    QTest::newRow("between two syllables") << u"회의자료정리"_s << 2 << true;
    QTest::newRow("inside a word") << u"alphabet soup"_s << 3 << true;
    QTest::newRow("a mark after it joins its last letter") << u"e\u0301tude"_s << 1 << false;
}

void ChunkLayoutTest::contextGetsAHiddenLine() {
    QFETCH(QString, text);
    QFETCH(int, context);
    QFETCH(bool, kept);
    const ChunkLayoutStyle s = style(400);
    // Position -1 with an empty string stands for no composition.
    const auto made = layOutChunk(text, s, -1, QString(), context);
    QCOMPARE(made.context, kept);
    QCOMPARE(made.height, s.lineSpacing);
    if (kept) {
        QCOMPARE(made.layout->text().size(), text.size());
        QCOMPARE(made.layout->lineCount(), 2);
        QCOMPARE(made.layout->lineAt(0).textLength(), context);
        QCOMPARE(made.layout->lineAt(1).textStart(), context);
        // The second line also sits at y 0, so "alpha " above it adds nothing and the height stays
        // one line spacing.
        QCOMPARE(made.layout->lineAt(1).y(), 0);
    } else {
        // Without the context the layout's offsets begin after it: the six code units here become
        // five, and offset 0 is the mark.
        QCOMPARE(made.layout->text().size(), text.size() - context);
        QCOMPARE(made.layout->lineCount(), 1);
    }
}

QTEST_MAIN(ChunkLayoutTest)
#include "tst_chunk_layout.moc"
