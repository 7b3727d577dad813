/*
 * Checks how a long text is divided into chunks, each found by chunkBoundsFrom from the end of the
 * one before. The tests run over made-up mixed text and over hard cases such as one endless word,
 * and check every chunk's length, its end and its line break. A second test changes the text
 * around a chunk to show that its bounds don't move. The two small helpers, lineBreakLengthAt and
 * splitsUnit, have tables of their own and also serve to check the chunks.
 */
#include "ui/text/line_breaks.h"
#include "ui/text/text_chunking.h"

#include <QRandomGenerator>
#include <QTest>
#include <QTextBoundaryFinder>

#include <vector>

using namespace Qt::StringLiterals;

using ui::ChunkBounds;
using ui::chunkBoundsFrom;
using ui::maximumChunkLength;

namespace {

// A long text of words, Hangul, marks that join the letter before them, surrogate pairs, emoji
// sequences and, one piece in `breakEvery`, a line break of any kind.
QString mixed(quint32 seed, qsizetype size, int breakEvery) {
    static const QStringList letters{u"note "_s,
                                     u"메모 "_s,
                                     u"회의"_s,
                                     u"e\u0301"_s,
                                     u"\U0001F600"_s,
                                     u"\U0001F468\u200D\U0001F469"_s,
                                     u"\u1112\u1161\u11AB"_s,
                                     u"{\"a\":1},"_s,
                                     u"xx"_s};
    static const QStringList breaks{u"\n"_s, u"\r\n"_s, u"\r"_s, u"\u2028"_s, u"\u2029"_s};
    // The seed alone decides the text, so a failing row fails the same way on each run.
    QRandomGenerator random(seed);
    QString text;
    // Pieces are added whole, so the text can end a few units past the size asked for.
    while (text.size() < size) {
        // A breakEvery of 0 means no line breaks at all; testing it first also keeps 0 from being
        // passed as the bound of the random number. With 8, about one piece in eight is a break.
        if (breakEvery > 0 && random.bounded(breakEvery) == 0)
            text += breaks.at(random.bounded(int(breaks.size())));
        else
            text += letters.at(random.bounded(int(letters.size())));
    }
    return text;
}

std::vector<ChunkBounds> chunked(const QString &text) {
    std::vector<ChunkBounds> chunks;
    // The next start is read from the chunk just added, so the loop relies on every end lying past
    // its start. An empty text gives no chunks.
    for (qsizetype start = 0; start < text.size(); start = chunks.back().end)
        chunks.push_back(chunkBoundsFrom(text, start));
    return chunks;
}

// Asks Qt's own boundary finder about the whole text, so the chunk ends are judged independently
// of the chunking code.
bool isGraphemeBoundary(const QString &text, qsizetype position) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(int(position));
    return finder.isAtBoundary();
}

} // namespace

class TextChunkingTest : public QObject {
    Q_OBJECT

private slots:
    void chunksCoverTheText_data();
    void chunksCoverTheText();
    void boundsDependOnTheTextAheadOnly_data();
    void boundsDependOnTheTextAheadOnly();
    void lineBreakLength_data();
    void lineBreakLength();
    void splitsUnit_data();
    void splitsUnit();
};

void TextChunkingTest::chunksCoverTheText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("one short line") << u"메모 한 줄"_s;
    QTest::newRow("a line break only") << u"\r\n"_s;
    QTest::newRow("one long line of ASCII") << u"lorem ipsum "_s.repeated(2000);
    QTest::newRow("one long line of Hangul") << u"다음주발표준비"_s.repeated(2000);
    QTest::newRow("one long word") << u"x"_s.repeated(10000);
    QTest::newRow("surrogate pairs only") << u"\U0001F600"_s.repeated(5000);
    QTest::newRow("a mark after every letter") << u"e\u0301"_s.repeated(5000);
    // The "\r" is at maximumChunkLength - 1, the last unit within the limit, and the "\n" lies one
    // past it.
    QTest::newRow("\\r\\n across the limit") << u"a"_s.repeated(maximumChunkLength - 1) + u"\r\nb"_s;
    QTest::newRow("short lines") << mixed(1, 20000, 8);
    QTest::newRow("long paragraphs") << mixed(2, 40000, 400);
    QTest::newRow("no line break") << mixed(3, 40000, 0);
}

// Chunks follow each other from the start to the end of the text, none longer than the limit, and
// each ends after a line break or between two user-perceived characters, never inside "\r\n".
void TextChunkingTest::chunksCoverTheText() {
    QFETCH(QString, text);
    qsizetype start = 0;
    for (const ChunkBounds &chunk : chunked(text)) {
        QVERIFY2(chunk.end > start, qPrintable(u"empty chunk at %1"_s.arg(start)));
        // A "\r\n" whose "\r" is the last unit that fits goes whole into the chunk.
        QVERIFY(chunk.end - start <= maximumChunkLength + (chunk.breakLength == 2 ? 1 : 0));
        // This holds for every chunk, also for one that ends in a line break: a "\r" must not be
        // cut from its "\n".
        QVERIFY(!ui::splitsUnit(text, chunk.end));
        if (chunk.breakLength > 0) {
            // The break is the tail of the chunk, so its place is counted back from the end; its
            // length must match what lineBreakLengthAt finds there.
            const qsizetype at = chunk.end - chunk.breakLength;
            QVERIFY(ui::isLineBreak(text.at(at)));
            QCOMPARE(chunk.breakLength, ui::lineBreakLengthAt(text, at));
        } else if (chunk.end < text.size()) {
            // The last chunk is exempt, since it ends where the text ends.
            QVERIFY2(isGraphemeBoundary(text, chunk.end), qPrintable(u"split at %1"_s.arg(chunk.end)));
        }
        start = chunk.end;
    }
    // For an empty text the loop doesn't run and both sides are 0.
    QCOMPARE(start, text.size());
}

void TextChunkingTest::boundsDependOnTheTextAheadOnly_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("start");
    QTest::newRow("short lines") << mixed(4, 20000, 8) << qsizetype(5000);
    QTest::newRow("long paragraphs") << mixed(5, 20000, 400) << qsizetype(7001);
    QTest::newRow("no line break") << mixed(6, 20000, 0) << qsizetype(3000);
    QTest::newRow("one long line of Hangul") << u"다음주발표준비"_s.repeated(2000) << qsizetype(4000);
}

// What comes before a chunk's start, or after the longest chunk from there, changes nothing: that
// is what lets an edit make only the chunks around it again.
void TextChunkingTest::boundsDependOnTheTextAheadOnly() {
    QFETCH(QString, text);
    QFETCH(qsizetype, start);
    const ChunkBounds bounds = chunkBoundsFrom(text, start);
    // One unit more than the limit, because a "\r" in the last place can only be told from a
    // "\r\n" by the unit after it.
    const QString ahead = text.mid(start, maximumChunkLength + 1);

    const QString otherBefore = u"다른 앞부분\n"_s + ahead + u"다른 뒷부분"_s;
    // The new text in front is 7 units long, its line break included, so the same chunk now starts
    // at 7. Ends are compared as distances from the start.
    const ChunkBounds moved = chunkBoundsFrom(otherBefore, 7);
    QCOMPARE(moved.end - 7, bounds.end - start);
    QCOMPARE(moved.breakLength, bounds.breakLength);

    QString otherAfter = text;
    // Keeps everything up to the end of the stretch ahead and swaps the rest for a line break and
    // one syllable, which must not draw the chunk's end to it.
    otherAfter.replace(start + ahead.size(), otherAfter.size() - start - ahead.size(), u"\n끝"_s);
    const ChunkBounds same = chunkBoundsFrom(otherAfter, start);
    QCOMPARE(same.end, bounds.end);
    QCOMPARE(same.breakLength, bounds.breakLength);
}

void TextChunkingTest::lineBreakLength_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("at");
    QTest::addColumn<int>("length");
    QTest::newRow("\\n") << u"a\nb"_s << qsizetype(1) << 1;
    QTest::newRow("\\r\\n") << u"a\r\nb"_s << qsizetype(1) << 2;
    // With nothing after the "\r", the lookup for a "\n" must stop at the end of the text.
    QTest::newRow("\\r at the end") << u"a\r"_s << qsizetype(1) << 1;
    // Only a "\n" directly after the "\r" belongs to it; here the pair starts at 1, so the first
    // "\r" is a break alone.
    QTest::newRow("\\r then \\r") << u"\r\r\n"_s << qsizetype(0) << 1;
    // The order matters: "\n" followed by "\r" is two breaks of one unit each.
    QTest::newRow("\\n\\r") << u"\n\r"_s << qsizetype(0) << 1;
    QTest::newRow("paragraph separator") << u"\u2029\n"_s << qsizetype(0) << 1;
}

void TextChunkingTest::lineBreakLength() {
    QFETCH(QString, text);
    QFETCH(qsizetype, at);
    QFETCH(int, length);
    QCOMPARE(ui::lineBreakLengthAt(text, at), length);
}

void TextChunkingTest::splitsUnit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("position");
    QTest::addColumn<bool>("splits");
    QTest::newRow("inside \\r\\n") << u"a\r\nb"_s << qsizetype(2) << true;
    QTest::newRow("before \\r\\n") << u"a\r\nb"_s << qsizetype(1) << false;
    QTest::newRow("after \\r\\n") << u"a\r\nb"_s << qsizetype(3) << false;
    // The pair takes units 1 and 2, so position 2 falls between its halves.
    QTest::newRow("inside a surrogate pair") << u"a\U0001F600"_s << qsizetype(2) << true;
    QTest::newRow("after a surrogate pair") << u"\U0001F600a"_s << qsizetype(2) << false;
    // A mark is a character of its own for the cursor's code units; the layout keeps it on the
    // letter.
    QTest::newRow("before a mark") << u"e\u0301"_s << qsizetype(1) << false;
    // The start and the end of a text have a unit on one side only, so there is nothing to split
    // even next to a "\r\n".
    QTest::newRow("start") << u"\r\n"_s << qsizetype(0) << false;
    QTest::newRow("end") << u"\r\n"_s << qsizetype(2) << false;
}

void TextChunkingTest::splitsUnit() {
    QFETCH(QString, text);
    QFETCH(qsizetype, position);
    QFETCH(bool, splits);
    QCOMPARE(ui::splitsUnit(text, position), splits);
}

// No application object is created; the code under test works on strings alone.
QTEST_APPLESS_MAIN(TextChunkingTest)
#include "tst_text_chunking.moc"
