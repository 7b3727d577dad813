/*
 * Runs ui::installPreferences with a maker that throws or returns, then reads back what reached
 * stderr. A number in each data row picks what the maker does, and the expected reason doubles as
 * the switch between one warning line and none. The capture has to start before the call, because
 * the line is written during it.
 */
#include "stderr_capture.h"

#include "ui/app/notes_app.h"

#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

// The preferences installation step: a backend that cannot be made leaves one line on stderr that
// names it, gives the error's text and warns what follows, and start-up goes on whatever was thrown.
class TestPreferencesInstallation : public QObject {
    Q_OBJECT

private slots:
    void failureIsOneLineAndStartUpGoesOn_data();
    void failureIsOneLineAndStartUpGoesOn();
};

void TestPreferencesInstallation::failureIsOneLineAndStartUpGoesOn_data() {
    QTest::addColumn<int>("thrown");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a standard exception gives its text") << 0 << u"disk on fire"_s;
    QTest::newRow("any other error is caught too") << 1 << u"an error that is not a std::exception"_s;
    QTest::newRow("a backend made without error says nothing") << 2 << QString();
}

void TestPreferencesInstallation::failureIsOneLineAndStartUpGoesOn() {
    QFETCH(int, thrown);
    QFETCH(QString, reason);
    testsupport::StderrCapture capture;
    ui::installPreferences("TestBackend", [thrown]() -> std::shared_ptr<storage::SystemPreferences> {
        if (thrown == 0) throw std::runtime_error("disk on fire");
        // An int carries no text of its own, so the reason expected in this row is worded by the
        // installer.
        if (thrown == 1) throw 42;
        return nullptr;
    });
    const QStringList lines = capture.linesContaining(u"TestBackend"_s);
    if (reason.isEmpty()) {
        QVERIFY2(lines.isEmpty(), qPrintable(lines.join(u'\n')));
        return;
    }
    // The count is checked first because a failed QCOMPARE leaves the test, which keeps lines[0]
    // from being read on an empty list.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(u"preferences backend TestBackend could not be installed: "_s + reason),
             qPrintable(lines[0]));
    QVERIFY2(lines[0].contains(u"may not work as expected until TestBackend is removed from the build"_s),
             qPrintable(lines[0]));
}

QTEST_GUILESS_MAIN(TestPreferencesInstallation)
#include "tst_preferences_installation.moc"
