#include "ui/text/line_breaks.h"

#include <QTest>

// The view, its chunks, the input method's surrounding text and the note cards all end lines where
// isLineBreak says; a character added to or left out of it moves lines in all of them at once.
class LineBreaksTest : public QObject {
    Q_OBJECT

private slots:
    void recognises_data();
    void recognises();
};

void LineBreaksTest::recognises_data() {
    QTest::addColumn<char16_t>("character");
    QTest::addColumn<bool>("breaks");

    QTest::newRow("line feed") << char16_t(u'\n') << true;
    QTest::newRow("carriage return") << char16_t(u'\r') << true;
    QTest::newRow("line separator") << char16_t(0x2028) << true;
    QTest::newRow("paragraph separator") << char16_t(0x2029) << true;
    // Other characters that some texts treat as line ends are kept inside the line, as the
    // toolkit's plain text does.
    QTest::newRow("next line") << char16_t(0x0085) << false;
    QTest::newRow("vertical tab") << char16_t(0x000B) << false;
    QTest::newRow("form feed") << char16_t(0x000C) << false;
    QTest::newRow("tab") << char16_t(u'\t') << false;
    QTest::newRow("space") << char16_t(u' ') << false;
    QTest::newRow("letter") << char16_t(u'n') << false;
    QTest::newRow("Hangul syllable") << char16_t(0xD55C) << false;
    QTest::newRow("zero-width space") << char16_t(0x200B) << false;
    QTest::newRow("high surrogate") << char16_t(0xD83D) << false;
}

void LineBreaksTest::recognises() {
    QFETCH(char16_t, character);
    QFETCH(bool, breaks);
    QCOMPARE(ui::isLineBreak(character), breaks);
    QCOMPARE(ui::isLineBreak(QChar(character)), breaks);
}

QTEST_APPLESS_MAIN(LineBreaksTest)
#include "tst_line_breaks.moc"
