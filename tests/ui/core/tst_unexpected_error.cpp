/*
 * Reports errors through ui::reportUnexpectedError and compares the line that reaches stderr. The
 * cases cover the text of the line, its length limit and its logging category. Each test starts
 * its capture before reporting and picks out its own lines by a known piece of text, so other
 * output does not disturb it.
 */
#include "stderr_capture.h"
#include "ui/core/unexpected_error.h"

#include <QLoggingCategory>
#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

using testsupport::StderrCapture;

namespace {

const QString prefix = u"quillmere.ui: unexpected error in "_s;

} // namespace

class TestUnexpectedError : public QObject {
    Q_OBJECT

private slots:
    void oneLine_data();
    void oneLine();
    void longMessageCutOnWholeCharacter();
    void filteredByItsCategory();
};

void TestUnexpectedError::oneLine_data() {
    QTest::addColumn<QByteArray>("what"); // empty: reported from catch (...)
    QTest::addColumn<QString>("line");

    QTest::newRow("message") << QByteArray("disk full") << prefix + u"saving: disk full"_s;
    // Each line break character becomes one space, so "\n" leaves one and "\r\n" leaves two.
    QTest::newRow("line breaks in the message")
        << QByteArray("first\nsecond\r\nthird") << prefix + u"saving: first second  third"_s;
    QTest::newRow("Korean message") << QString(u"저장 실패"_s).toUtf8() << prefix + u"saving: 저장 실패"_s;
    QTest::newRow("unknown error") << QByteArray() << prefix + u"saving: unknown error"_s;
}

void TestUnexpectedError::oneLine() {
    QFETCH(QByteArray, what);
    QFETCH(QString, line);
    StderrCapture stderrLines;

    if (what.isEmpty())
        ui::reportUnexpectedError("saving");
    else
        ui::reportUnexpectedError("saving", std::runtime_error(what.toStdString()));

    // Comparing whole lists also demands that there is exactly one line; a message broken over two
    // would leave only its first part here.
    QCOMPARE(stderrLines.linesContaining(prefix), QStringList{line});
}

void TestUnexpectedError::longMessageCutOnWholeCharacter() {
    StderrCapture stderrLines;
    // 2000 syllables of three bytes each make 6000 bytes. The text before them takes 42, so at
    // most 327 syllables fit in a line under 1024 bytes.
    ui::reportUnexpectedError("import", std::runtime_error(QString(2000, u'가').toUtf8().toStdString()));

    const QStringList lines = stderrLines.linesContaining(prefix);
    QCOMPARE(lines.size(), 1);
    const QString line = lines[0];
    QVERIFY(line.startsWith(prefix + u"import: 가"_s));
    QVERIFY(line.endsWith(u'가'));
    // A syllable cut between its bytes would decode to the replacement character.
    QVERIFY(!line.contains(QChar::ReplacementCharacter));
    QVERIFY(line.toUtf8().size() < 1024);
}

// The line belongs to the "quillmere.ui" category, so the usual logging rules can silence it.
void TestUnexpectedError::filteredByItsCategory() {
    StderrCapture stderrLines;
    QLoggingCategory::setFilterRules(u"quillmere.ui.warning=false"_s);
    ui::reportUnexpectedError("saving", std::runtime_error("disk full"));
    // Filter rules hold for the whole process, so they are cleared before the second report, which
    // has to get through.
    QLoggingCategory::setFilterRules(QString());
    ui::reportUnexpectedError("loading", std::runtime_error("disk full"));

    QCOMPARE(stderrLines.linesContaining(u"disk full"_s), QStringList{prefix + u"loading: disk full"_s});
}

QTEST_GUILESS_MAIN(TestUnexpectedError)
#include "tst_unexpected_error.moc"
