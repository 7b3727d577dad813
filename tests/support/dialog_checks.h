#pragma once

#include "answer_gate.h"
#include "stderr_capture.h"

#include <QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QSignalSpy>
#include <QString>
#include <QTest>

#include <functional>
#include <memory>

// The closing and answering rules every modal dialog shares, checked once here and run by each
// dialog's own test against its own controller.
//
// A dialog's test describes its dialog with a fixture derived from GatedDialog that adds
//   static constexpr const char *submitMethod; // the invokable that hands the input to the callback
//   void fill();                              // input its callback is called with
//   void checkKeptAfterFailure() const;       // the inline failure text, and the input still there
// and runs the checks below from its own test functions.
namespace testsupport {

// A callback that records each call with `record` and then waits at the gate. Like the home
// screen's callbacks, it reads its own captures after the wait, so it breaks if the dialog does not
// keep it alive until it answers.
template <typename... Args, typename Record>
std::function<QCoro::Task<bool>(Args...)> gatedCallback(AnswerGate *gate, Record record) {
    return [gate = QPointer<AnswerGate>(gate), record](Args... args) -> QCoro::Task<bool> {
        record(args...);
        const bool stored = co_await gate->wait();
        co_return stored && !gate.isNull();
    };
}

// A dialog whose callback waits until the test opens the gate, with what each call received.
template <typename DialogType, typename Call> struct GatedDialog {
    using Dialog = DialogType;

    AnswerGate gate;
    QList<Call> calls;
    std::unique_ptr<Dialog> dialog;
};

// Rows: how the callback answers, whether the dialog then closes, and how many errors the answer
// reports on stderr.
inline void addOutcomeRows() {
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("reportedErrors");

    QTest::newRow("stored") << int(AnswerGate::Accept) << true << 0;
    QTest::newRow("not stored") << int(AnswerGate::Refuse) << false << 0;
    QTest::newRow("callback throws") << int(AnswerGate::Fail) << false << 1;
}

// Over addOutcomeRows(): true closes the dialog; false or a throw leaves it open, usable, with the
// input kept and the failure text inline, and only the throw is reported.
template <typename Fixture> void checkAnswer() {
    QFETCH(int, outcome);
    QFETCH(bool, closes);
    QFETCH(int, reportedErrors);
    Fixture fixture;
    auto &dialog = *fixture.dialog;
    fixture.fill();
    QSignalSpy closed(&dialog, &Fixture::Dialog::closed);
    QSignalSpy busyChanged(&dialog, &Fixture::Dialog::busyChanged);
    // What a view reads when it hears of the failure: the attempt is over and says why.
    QList<std::pair<bool, QString>> seenAtFailure;
    QObject::connect(&dialog, &Fixture::Dialog::failed, &dialog, [&] {
        seenAtFailure.append({dialog.busy(), dialog.error()});
    });

    // Through the meta-object, as the view calls it.
    QVERIFY(QMetaObject::invokeMethod(&dialog, Fixture::submitMethod));

    QVERIFY(dialog.busy());
    QCOMPARE(busyChanged.count(), 1);
    QCOMPARE(fixture.gate.waiting(), 1);

    StderrCapture stderrLines;
    fixture.gate.release(AnswerGate::Outcome(outcome));
    QTRY_COMPARE(fixture.gate.answered(), 1);

    QCOMPARE(closed.count(), closes ? 1 : 0);
    QCOMPARE(dialog.isOpen(), !closes);
    if (closes) QVERIFY(seenAtFailure.isEmpty());
    if (!closes) {
        QVERIFY(!dialog.busy());
        QCOMPARE(seenAtFailure.size(), 1);
        QCOMPARE(seenAtFailure.first().first, false);
        QCOMPARE(seenAtFailure.first().second, dialog.error());
        QVERIFY(!dialog.error().isEmpty());
        fixture.checkKeptAfterFailure();
        if (QTest::currentTestFailed()) return;
    }
    QCOMPARE(stderrLines.linesContaining(QString::fromLatin1(AnswerGate::failure)).size(), reportedErrors);
}

// A second submit while the callback works does not call it again.
template <typename Fixture> void checkSecondSubmitCallsOnce() {
    Fixture fixture;
    auto &dialog = *fixture.dialog;
    fixture.fill();
    QSignalSpy closed(&dialog, &Fixture::Dialog::closed);

    QVERIFY(QMetaObject::invokeMethod(&dialog, Fixture::submitMethod));
    QVERIFY(QMetaObject::invokeMethod(&dialog, Fixture::submitMethod));

    QCOMPARE(fixture.calls.size(), 1);
    fixture.gate.release(AnswerGate::Accept);
    QTRY_COMPARE(closed.count(), 1);
    QCOMPARE(fixture.calls.size(), 1);
}

enum class CloseAction { Cancel, Back };

// Rows: cancel or the back action, on an idle dialog and on one whose callback is still working
// (named by `busy`: "saving", "importing").
inline void addClosingRows(const char *busy) {
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("whileBusy");

    QTest::newRow("cancel") << int(CloseAction::Cancel) << false;
    QTest::newRow("back") << int(CloseAction::Back) << false;
    QTest::addRow("cancel while %s", busy) << int(CloseAction::Cancel) << true;
    QTest::addRow("back while %s", busy) << int(CloseAction::Back) << true;
}

// Over addClosingRows(): cancel and back close an idle dialog once, and do nothing while its
// callback works.
template <typename Fixture> void checkClosing() {
    QFETCH(int, action);
    QFETCH(bool, whileBusy);
    Fixture fixture;
    auto &dialog = *fixture.dialog;
    fixture.fill();
    QSignalSpy closed(&dialog, &Fixture::Dialog::closed);
    if (whileBusy) QVERIFY(QMetaObject::invokeMethod(&dialog, Fixture::submitMethod));
    // Through the meta-object, as the view calls them.
    const auto act = [&] {
        bool accepted = false;
        if (CloseAction(action) == CloseAction::Back)
            QMetaObject::invokeMethod(&dialog, "requestBack", Q_RETURN_ARG(bool, accepted));
        else
            accepted = QMetaObject::invokeMethod(&dialog, "cancel") && !dialog.isOpen();
        return accepted;
    };

    QCOMPARE(act(), !whileBusy);
    QCOMPARE(act(), !whileBusy);

    QCOMPARE(closed.count(), whileBusy ? 0 : 1);
    QCOMPARE(dialog.isOpen(), whileBusy);
    QCOMPARE(dialog.busy(), whileBusy);
    QCOMPARE(fixture.calls.size(), whileBusy ? 1 : 0);
    if (whileBusy) {
        fixture.gate.release(AnswerGate::Accept);
        QTRY_COMPARE(closed.count(), 1);
    }
}

// Over addOutcomeRows(): the home screen may delete the dialog while the store is still busy; the
// late answer must then reach neither the dialog nor the callback object it owned (the sanitizer
// build checks the memory).
template <typename Fixture> void checkDeletedBeforeAnswer() {
    QFETCH(int, outcome);
    QFETCH(int, reportedErrors);
    Fixture fixture;
    fixture.fill();
    QVERIFY(QMetaObject::invokeMethod(fixture.dialog.get(), Fixture::submitMethod));
    QCOMPARE(fixture.gate.waiting(), 1);

    fixture.dialog.reset();
    StderrCapture stderrLines;
    fixture.gate.release(AnswerGate::Outcome(outcome));

    QTRY_COMPARE(fixture.gate.answered(), 1);
    QCOMPARE(fixture.gate.waiting(), 0);
    QCOMPARE(stderrLines.linesContaining(QString::fromLatin1(AnswerGate::failure)).size(), reportedErrors);
}

} // namespace testsupport
