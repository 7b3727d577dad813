#include "ui/text/text_chunks.h"

#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTest>
#include <QTextLayout>

using namespace Qt::StringLiterals;

using ui::TextChunks;

namespace {

constexpr qreal viewWidth = 600;

// A notes document as the export writes it: one line, no break but the ones inside the texts.
QString oneLineJson(qsizetype size) {
    QString text = u"{\"schemaVersion\":1,\"notes\":["_s;
    for (int i = 0; text.size() < size; ++i) {
        text +=
            u"{\"id\":\"1700000000%1-3fa9\",\"title\":\"회의 자료 %1\",\"body\":\"다음 주 발표 준비: 자료 "
            u"정리와 "
            u"검토, meeting notes for the quarterly review %1\",\"updatedAt\":\"2026-12-01T09:%2:00.000Z\"},"_s
                .arg(i)
                .arg(i % 60, 2, 10, QChar(u'0'));
    }
    return text + u"]}"_s;
}

QString shortLines(qsizetype size) {
    QString text;
    for (int line = 0; text.size() < size; ++line)
        text += u"line "_s + QString::number(line) + u'\n';
    return text;
}

QString hangulRun(qsizetype size) {
    QString text;
    for (qsizetype i = 0; i < size; ++i)
        text.append(QChar(char16_t(0xAC00 + (i * 37) % 11172)));
    return text;
}

QString letterRun(qsizetype size) {
    QString text;
    for (qsizetype i = 0; i < size; ++i)
        text.append(QChar(char16_t(u'a' + (i * 7) % 26)));
    return text;
}

QString mixedBreaks(qsizetype size) {
    static const QString pieces[] = {u"alpha beta\r\n"_s, u"감마 델타\n"_s, u"epsilon\u2028"_s, u"\r\n"_s,
                                     u"zeta eta theta iota kappa lambda mu nu xi omicron pi rho\n"_s};
    QString text;
    for (int i = 0; text.size() < size; ++i)
        text += pieces[i % std::size(pieces)];
    return text;
}

QString textOfKind(const QString &kind) {
    constexpr qsizetype size = 24000;
    if (kind == u"one-line JSON") return oneLineJson(size);
    if (kind == u"short lines") return shortLines(size);
    if (kind == u"Hangul") return hangulRun(size);
    if (kind == u"unbroken letters") return letterRun(size);
    // Lines of exactly as many letters each: wrapping started anywhere else never meets it again.
    if (kind == u"one letter") return QString(size, u'x');
    return mixedBreaks(size);
}

// What a reader sees of a layout: how tall it is and where every visual line starts.
struct Layout {
    qreal height = 0;
    QList<QRectF> lines;
};

Layout layoutOf(TextChunks &chunks) {
    chunks.layOut(0, 1e9);
    Layout layout;
    layout.height = chunks.contentHeight();
    for (qsizetype position = 0;;) {
        layout.lines.append(chunks.cursorRect(position));
        const qsizetype end = chunks.lineRange(position).second;
        if (end <= position) break;
        position = end;
    }
    return layout;
}

QFont viewFont() {
    return QFont(u"Noto Sans KR"_s, 11);
}

void prepare(TextChunks &chunks, qreal width = viewWidth) {
    chunks.setFont(viewFont());
    chunks.setWidth(width);
}

QList<qsizetype> lineStartsOf(TextChunks &chunks, qsizetype from = 0) {
    QList<qsizetype> starts;
    for (qsizetype position = from;;) {
        starts.append(position);
        const qsizetype end = chunks.lineRange(position).second;
        // The last line ends at the end of the text, where no line starts unless a break ends it.
        const QString &text = chunks.text();
        if (end <= position ||
            (end == text.size() && !text.endsWith(u'\n') && !text.endsWith(u'\r') &&
             !text.endsWith(QChar::LineSeparator) && !text.endsWith(QChar::ParagraphSeparator)))
            break;
        position = end;
    }
    return starts;
}

void compareLineStarts(const QList<qsizetype> &actual, const QList<qsizetype> &expected) {
    for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i) {
        if (actual[i] != expected[i])
            QFAIL(qPrintable(u"line %1 starts at %2 instead of %3"_s.arg(i).arg(actual[i]).arg(expected[i])));
    }
    QCOMPARE(actual.size(), expected.size());
}

// Where the lines of the whole text start when it is laid out at once, as a text document lays
// out each paragraph: one QTextLayout, every line break a line separator (the "\r" of a "\r\n" a
// zero-width space, as the chunks have them), wrapped at word boundaries or anywhere.
QList<qsizetype> lineStartsAtOnce(const QString &text, qreal width) {
    QString shown = text;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown.at(i);
        if (c == u'\r' && i + 1 < shown.size() && shown.at(i + 1) == u'\n')
            shown[i] = QChar(0x200B);
        else if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            shown[i] = QChar::LineSeparator;
    }
    QTextLayout layout(shown, viewFont());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<qsizetype> starts;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts.append(line.textStart());
    }
    layout.endLayout();
    return starts;
}

// A visual line as the chunks report it: where it starts and ends, and how far across it starts.
// (Chunks above that were never laid out have estimated heights, so the line's y is left out.)
struct Line {
    qsizetype start = 0;
    qsizetype end = 0;
    qreal x = 0;
};

// The next 150 lines from the line start `from`, read once every chunk they lie in is placed
// exactly: reading lines of a chunk never placed places it from a guess, which settling corrects,
// as the view settles it after a frame.
QList<Line> linesFrom(TextChunks &chunks, qsizetype from) {
    QList<Line> lines;
    for (int round = 0; round < 100; ++round) {
        lines.clear();
        for (qsizetype line = from; lines.size() < 150 && line < chunks.text().size();) {
            const qsizetype end = chunks.lineRange(line).second;
            lines.append({line, end, chunks.cursorRect(line).x()});
            if (end <= line) break;
            line = end;
        }
        if (!chunks.settling()) break;
        chunks.settle(QDeadlineTimer(QDeadlineTimer::Forever));
    }
    return lines;
}

// Edits as the view makes them: the text is replaced, then the chunks are told where.
struct EditedText {
    QString text;
    TextChunks chunks;

    explicit EditedText(const QString &initial)
        : text(initial) {
        prepare(chunks);
        chunks.setText(text);
        // As in a view on screen: some chunks laid out before the edits begin.
        chunks.layOut(0, 2000);
    }

    void replace(qsizetype start, qsizetype end, const QString &inserted) {
        start = chunks.snap(std::clamp<qsizetype>(start, 0, text.size()), false);
        end = chunks.snap(std::clamp<qsizetype>(end, start, text.size()), true);
        text.replace(start, end - start, inserted);
        chunks.edit(text, start, end - start, inserted.size());
    }

    // A two-set keyboard composing 하 with the caret in view at each step; the syllable is then
    // committed, or the composition given up.
    void compose(qsizetype at, bool commit) {
        at = chunks.snap(std::clamp<qsizetype>(at, 0, text.size()), false);
        // The composition starts in lines on screen, which settling has placed exactly.
        (void)linesFrom(chunks, chunks.lineRange(std::max<qsizetype>(0, at - 2500)).first);
        QRectF caret;
        for (const QString &preedit : {u"ㅎ"_s, u"하"_s}) {
            chunks.setPreedit(at, preedit, {});
            // Where the caret shows inside the syllable, asked first, as the view asks it.
            caret = chunks.cursorRect(at, 1);
            chunks.layOut(caret.top() - 400, caret.bottom() + 400);
        }
        // Once settled, the lines around the syllable, and the chunk that shows it, are those of a
        // view given this text and this composition afresh.
        TextChunks fresh;
        prepare(fresh);
        fresh.setText(text);
        fresh.layOut(0, 1e9);
        fresh.setPreedit(at, u"하"_s, {});
        const qsizetype from = fresh.lineRange(std::max<qsizetype>(0, at - 2500)).first;
        const QList<Line> expected = linesFrom(fresh, from);
        const QList<Line> actual = linesFrom(chunks, from);
        for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i) {
            if (actual[i].end != expected[i].end || actual[i].x != expected[i].x)
                QFAIL(qPrintable(u"composing at %1, the line at %2 runs to %3 instead of %4"_s.arg(at)
                                     .arg(expected[i].start)
                                     .arg(actual[i].end)
                                     .arg(expected[i].end)));
        }
        QCOMPARE(actual.size(), expected.size());
        QCOMPARE(chunks.lineRange(at), fresh.lineRange(at));
        QCOMPARE(caret.x(), fresh.cursorRect(at, 1).x());
        if (commit)
            replace(at, at, u"하"_s);
        else
            chunks.setPreedit(at, QString(), {});
        chunks.layOut(chunks.cursorRect(at).top() - 400, chunks.cursorRect(at).bottom() + 400);
    }
};

} // namespace

// However a text was reached, through any sequence of edits anywhere in it, its chunks and so its
// lines are those of the same text given whole: no short fragment lines where a long paragraph was
// typed into, no blank lines added at the end.
class DocumentLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void editsLayOutAsAFreshText_data();
    void editsLayOutAsAFreshText();
    void linesStartAsInOneLayout_data();
    void linesStartAsInOneLayout();
    void typingIntoOneLineKeepsItsLines();
    void guessedChunksMeetTheChunksBefore_data();
    void guessedChunksMeetTheChunksBefore();
};

void DocumentLayoutTest::editsLayOutAsAFreshText_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("place");
    QTest::addColumn<quint32>("seed");
    const QString kinds[] = {u"one-line JSON"_s, u"short lines"_s, u"Hangul"_s, u"unbroken letters"_s,
                             u"mixed line breaks"_s};
    const QString places[] = {u"start"_s, u"middle"_s, u"3 KB before the end"_s, u"end"_s, u"anywhere"_s};
    quint32 seed = 1;
    for (const QString &kind : kinds) {
        for (const QString &place : places)
            QTest::addRow("%s, %s", qPrintable(kind), qPrintable(place)) << kind << place << seed++;
    }
}

void DocumentLayoutTest::editsLayOutAsAFreshText() {
    QFETCH(QString, kind);
    QFETCH(QString, place);
    QFETCH(quint32, seed);
    EditedText edited(textOfKind(kind));
    QRandomGenerator random(seed);
    static const QString typed[] = {u"a"_s,  u" "_s,          u"가"_s,   u"\n"_s,
                                    u"\""_s, u"\U0001F600"_s, u"\r\n"_s, u"회의"_s};
    const auto where = [&]() -> qsizetype {
        const qsizetype size = edited.text.size();
        const qsizetype jitter = random.bounded(40);
        if (place == u"start") return jitter;
        if (place == u"middle") return size / 2 + jitter;
        if (place == u"3 KB before the end") return size - 3072 + jitter;
        if (place == u"end") return size - jitter;
        return random.bounded(int(size + 1));
    };
    for (int step = 0; step < 120; ++step) {
        const qsizetype at = where();
        switch (random.bounded(6)) {
        case 0:
        case 1:
            edited.replace(at, at, typed[random.bounded(int(std::size(typed)))]);
            break;
        case 2:
            edited.replace(at - 1, at, QString());
            break;
        case 3:
            edited.replace(at, at, edited.text.mid(random.bounded(int(edited.text.size())), 300));
            break;
        case 4:
            edited.replace(at, at + random.bounded(600), QString());
            break;
        default:
            edited.compose(at, random.bounded(2) == 0);
            break;
        }
        // The text that the view shows is the text it holds.
        QCOMPARE(edited.chunks.text(), edited.text);
    }
    TextChunks fresh;
    prepare(fresh);
    fresh.setText(edited.text);
    QCOMPARE(edited.chunks.chunkCount(), fresh.chunkCount());
    const Layout expected = layoutOf(fresh);
    const Layout actual = layoutOf(edited.chunks);
    QCOMPARE(actual.lines.size(), expected.lines.size());
    for (qsizetype i = 0; i < expected.lines.size(); ++i) {
        if (actual.lines[i] != expected.lines[i])
            QFAIL(qPrintable(u"line %1 at %2 instead of %3"_s.arg(i).arg(
                QString::number(actual.lines[i].y()) + QChar(u',') + QString::number(actual.lines[i].x()),
                QString::number(expected.lines[i].y()) + QChar(u',') +
                    QString::number(expected.lines[i].x()))));
    }
    QCOMPARE(actual.height, expected.height);
    // And those lines are where the whole text laid out at once has them, across chunk boundaries.
    compareLineStarts(lineStartsOf(edited.chunks), lineStartsAtOnce(edited.text, viewWidth));
}

// A paragraph longer than a chunk wraps as one layout of it would: every line starts where it
// starts in a layout of the whole text, at widths that put few or many lines in a chunk, and
// wherever the reader first looked (at the start, or straight at the end of the text).
void DocumentLayoutTest::linesStartAsInOneLayout_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<bool>("fromTheEnd");
    for (const QString &kind : {u"one-line JSON"_s, u"Hangul"_s, u"unbroken letters"_s, u"one letter"_s,
                                u"mixed line breaks"_s, u"short lines"_s}) {
        for (const qreal width : {90.0, 600.0, 2400.0}) {
            for (const bool fromTheEnd : {false, true})
                QTest::addRow("%s, %g px%s", qPrintable(kind), width, fromTheEnd ? ", end first" : "")
                    << kind << width << fromTheEnd;
        }
    }
}

void DocumentLayoutTest::linesStartAsInOneLayout() {
    QFETCH(QString, kind);
    QFETCH(qreal, width);
    QFETCH(bool, fromTheEnd);
    const QString text = textOfKind(kind);
    TextChunks chunks;
    prepare(chunks, width);
    chunks.setText(text);
    const QList<qsizetype> atOnce = lineStartsAtOnce(text, width);
    if (fromTheEnd) {
        // Ctrl+End first: the last chunks are laid out before any chunk above them, placed from a
        // guess a few chunks before where a paragraph runs on, and then settled.
        const QRectF end = chunks.cursorRect(text.size());
        chunks.layOut(end.top() - 800, end.bottom());
        const bool oneParagraph = kind != u"short lines" && kind != u"mixed line breaks";
        QCOMPARE(chunks.settling(), oneParagraph);
        for (int round = 0; round < 100 && chunks.settling(); ++round)
            chunks.settle(QDeadlineTimer(QDeadlineTimer::Forever));
        QVERIFY(!chunks.settling());
        // The last lines, read before any line above them.
        const auto tail = std::lower_bound(atOnce.begin(), atOnce.end(), text.size() - 3000);
        compareLineStarts(lineStartsOf(chunks, *tail), atOnce.mid(tail - atOnce.begin()));
    }
    compareLineStarts(lineStartsOf(chunks), atOnce);
}

void DocumentLayoutTest::typingIntoOneLineKeepsItsLines() {
    // 400 characters typed one by one into 10,000 characters of one-line JSON, in its middle.
    EditedText edited(oneLineJson(10000));
    TextChunks before;
    prepare(before);
    before.setText(edited.text);
    const int lines = layoutOf(before).lines.size();
    qsizetype at = edited.text.size() / 2;
    for (int i = 0; i < 400; ++i) {
        edited.replace(at, at, i % 5 == 4 ? u" "_s : u"가"_s);
        ++at;
    }
    TextChunks fresh;
    prepare(fresh);
    fresh.setText(edited.text);
    QCOMPARE(edited.chunks.chunkCount(), fresh.chunkCount());
    const int after = layoutOf(edited.chunks).lines.size();
    QCOMPARE(after, layoutOf(fresh).lines.size());
    // 400 characters are a few lines more at this width, not dozens.
    QVERIFY2(after - lines <= 8, qPrintable(u"%1 lines became %2"_s.arg(lines).arg(after)));
}

// After a jump to the end, the chunks there are placed from a guess until settling reaches them.
// Reading the lines above them before it does (scrolling up, a screen reader) lays out the chunks
// there; where the guess was wrong (text that wraps anywhere never meets the true lines again), no
// line may then be shown twice or left out where a guessed chunk meets the chunk before it.
void DocumentLayoutTest::guessedChunksMeetTheChunksBefore_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qreal>("width");
    for (const QString &kind : {u"one-line JSON"_s, u"Hangul"_s, u"one letter"_s}) {
        for (const qreal width : {90.0, 600.0})
            QTest::addRow("%s, %g px", qPrintable(kind), width) << kind << width;
    }
}

void DocumentLayoutTest::guessedChunksMeetTheChunksBefore() {
    QFETCH(QString, kind);
    QFETCH(qreal, width);
    const QString text = textOfKind(kind);
    TextChunks chunks;
    prepare(chunks, width);
    chunks.setText(text);
    const QRectF end = chunks.cursorRect(text.size());
    chunks.layOut(end.top() - 400, end.bottom());
    QVERIFY(chunks.settling());
    // Every line from 8,000 code units before the end: each starts where the one before ended.
    qsizetype line = chunks.lineRange(text.size() - 8000).first;
    while (line < text.size()) {
        const auto [start, stop] = chunks.lineRange(line);
        if (start != line)
            QFAIL(qPrintable(u"the line after the one that ends at %1 starts at %2"_s.arg(line).arg(start)));
        QVERIFY(stop > line);
        line = stop;
    }
}

QTEST_MAIN(DocumentLayoutTest)
#include "tst_document_layout.moc"
