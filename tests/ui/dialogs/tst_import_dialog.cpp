#include "answer_gate.h"
#include "note_fixtures.h"
#include "stderr_capture.h"
#include "ui/dialogs/import_dialog.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <new>

using namespace notes;
using testsupport::AnswerGate;
using testsupport::StderrCapture;
using ui::ImportDialog;

namespace {

const QString importFailed = u"가져오기를 저장하지 못했습니다. 기존 메모를 유지했습니다."_qs;

QString message(const char16_t *text) {
    return QString::fromUtf16(text);
}

QStringList idsOf(const NoteList &notes) {
    QStringList ids;
    for (const Note &note : notes)
        ids.append(note.id());
    return ids;
}

// Records the collections it is given and waits at the gate. Like the home screen's callback, it
// reads its own captures after the wait, so it breaks if the dialog does not keep it alive.
ImportDialog::ImportCallback gatedImport(AnswerGate *gate, QList<NoteList> *calls) {
    return [gate = QPointer<AnswerGate>(gate), calls](NoteList notes) -> QCoro::Task<bool> {
        calls->append(notes);
        const bool stored = co_await gate->wait();
        co_return stored && !gate.isNull();
    };
}

// A dialog whose import callback waits until the test opens the gate.
struct GatedImport {
    GatedImport()
        : dialog(std::make_unique<ImportDialog>(gatedImport(&gate, &calls))) {}

    AnswerGate gate;
    QList<NoteList> calls;
    std::unique_ptr<ImportDialog> dialog;
};

// Runs out of memory on the next read when asked to, and reads normally otherwise.
class ExhaustibleImportDialog : public ImportDialog {
public:
    using ImportDialog::ImportDialog;
    bool failNextRead = false;

protected:
    NoteList readDocument(const QString &text) const override {
        if (failNextRead) throw std::bad_alloc();
        return ImportDialog::readDocument(text);
    }
};

QString smallDocument() {
    return exportNotesJson({fixtures::makeNote(u"c"_qs, u"셋째"_qs, 3, u"다"_qs),
                            fixtures::makeNote(u"a"_qs, u"첫째"_qs, 1, u"가"_qs),
                            fixtures::makeNote(u"b"_qs, u"둘째"_qs, 2, u"나"_qs)});
}

// Every syllable takes three bytes of UTF-8: far fewer characters than the field allows, but more
// bytes than a document may have. Its body is also too long for a note, so only the size check
// explains the size message.
QString hangulDocument() {
    return u"{\"schemaVersion\":1,\"notes\":[{\"id\":\"a\",\"title\":\"\",\"body\":\""_qs +
           QString(700000, u'가') + u"\",\"updatedAt\":\"2024-01-01T00:00:00.000Z\"}]}"_qs;
}

// A long ASCII document cut by the field at its limit: exactly 2 MiB, so only its broken syntax
// is wrong with it.
QString asciiDocumentCutAtLimit() {
    const QString start = u"{\"schemaVersion\":1,\"notes\":[{\"id\":\"a\",\"title\":\""_qs;
    return start + QString(ImportDialog::textLimit - start.size(), u'a');
}

} // namespace

class TestImportDialog : public QObject {
    Q_OBJECT

private slots:
    void opensEmpty();
    void readRefusals_data();
    void readRefusals();
    void secondRefusalReplacesFirst();
    void validDocuments_data();
    void validDocuments();
    void answer_data();
    void answer();
    void secondImportCallsOnce();
    void otherReadFailure();
    void closing_data();
    void closing();
    void deletedBeforeAnswer_data();
    void deletedBeforeAnswer();
    void viewLimits_data();
    void viewLimits();
};

void TestImportDialog::opensEmpty() {
    GatedImport fixture;
    const ImportDialog &dialog = *fixture.dialog;

    QCOMPARE(dialog.text(), QString());
    QCOMPARE(dialog.error(), QString());
    QVERIFY(!dialog.saving());
    QVERIFY(dialog.isOpen());
}

void TestImportDialog::readRefusals_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty field") << QString() << message(messages::invalidJson);
    QTest::newRow("empty array") << u"[]"_qs << message(messages::wrongRoot);
    QTest::newRow("ASCII cut at the field limit")
        << asciiDocumentCutAtLimit() << message(messages::invalidJson);
    QTest::newRow("Hangul past 2 MiB of UTF-8") << hangulDocument() << message(messages::inputTooLarge);
    QTest::newRow("note breaking a note rule")
        << u"{\"schemaVersion\":1,\"notes\":[{\"id\":\"a\",\"title\":\"\",\"body\":\" \",\"updatedAt\":"
           u"\"2024-01-01T00:00:00Z\"}]}"_qs
        << message(messages::noteEmpty);
}

void TestImportDialog::readRefusals() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    QVERIFY(text.size() <= ImportDialog::textLimit);
    GatedImport fixture;
    ImportDialog &dialog = *fixture.dialog;
    dialog.setText(text);
    QSignalSpy savingChanged(&dialog, &ImportDialog::savingChanged);

    dialog.importDocument();

    QCOMPARE(dialog.error(), message);
    QVERIFY(!dialog.saving());
    QCOMPARE(savingChanged.count(), 0);
    QVERIFY(fixture.calls.isEmpty());
    QCOMPARE(dialog.text(), text);
    QVERIFY(dialog.isOpen());
}

void TestImportDialog::secondRefusalReplacesFirst() {
    GatedImport fixture;
    ImportDialog &dialog = *fixture.dialog;
    dialog.importDocument();
    QCOMPARE(dialog.error(), message(messages::invalidJson));

    dialog.setText(u"[]"_qs);
    dialog.importDocument();
    QCOMPARE(dialog.error(), message(messages::wrongRoot));

    dialog.setText(smallDocument());
    dialog.importDocument();
    QCOMPARE(dialog.error(), QString());
    QVERIFY(dialog.saving());
    fixture.gate.release(AnswerGate::Accept);
    QTRY_VERIFY(!dialog.isOpen());
}

void TestImportDialog::validDocuments_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("ids");

    QTest::newRow("empty notes array") << u"{\"schemaVersion\":1,\"notes\":[]}"_qs << QStringList();
    QTest::newRow("notes in document order") << smallDocument() << QStringList{u"c"_qs, u"a"_qs, u"b"_qs};
    QTest::newRow("white space around the document")
        << u"\n  "_qs + smallDocument() + u" \n"_qs << QStringList{u"c"_qs, u"a"_qs, u"b"_qs};
    QTest::newRow("1,000 Korean notes near 2 MiB")
        << fixtures::koreanDocument() << idsOf(fixtures::koreanNotes());
}

void TestImportDialog::validDocuments() {
    QFETCH(QString, text);
    QFETCH(QStringList, ids);
    GatedImport fixture;
    ImportDialog &dialog = *fixture.dialog;
    dialog.setText(text);

    dialog.importDocument();

    QCOMPARE(fixture.calls.size(), 1);
    QCOMPARE(idsOf(fixture.calls[0]), ids);
    QVERIFY(dialog.saving());
    fixture.gate.release(AnswerGate::Accept);
    QTRY_VERIFY(!dialog.isOpen());
}

void TestImportDialog::answer_data() {
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("reportedErrors");

    QTest::newRow("stored") << int(AnswerGate::Accept) << true << 0;
    QTest::newRow("not stored") << int(AnswerGate::Refuse) << false << 0;
    QTest::newRow("callback throws") << int(AnswerGate::Fail) << false << 1;
}

void TestImportDialog::answer() {
    QFETCH(int, outcome);
    QFETCH(bool, closes);
    QFETCH(int, reportedErrors);
    GatedImport fixture;
    ImportDialog &dialog = *fixture.dialog;
    const QString pasted = smallDocument();
    dialog.setText(pasted);
    QSignalSpy closed(&dialog, &ImportDialog::closed);

    QVERIFY(QMetaObject::invokeMethod(&dialog, "importDocument"));
    QVERIFY(dialog.saving());
    QCOMPARE(fixture.gate.waiting(), 1);

    StderrCapture stderrLines;
    fixture.gate.release(AnswerGate::Outcome(outcome));
    QTRY_COMPARE(fixture.gate.answered(), 1);

    QCOMPARE(closed.count(), closes ? 1 : 0);
    QCOMPARE(dialog.isOpen(), !closes);
    if (!closes) {
        QVERIFY(!dialog.saving());
        QCOMPARE(dialog.error(), importFailed);
        QCOMPARE(dialog.text(), pasted);
    }
    QCOMPARE(stderrLines.linesContaining(QString::fromLatin1(AnswerGate::failure)).size(), reportedErrors);
}

void TestImportDialog::secondImportCallsOnce() {
    GatedImport fixture;
    ImportDialog &dialog = *fixture.dialog;
    dialog.setText(smallDocument());
    QSignalSpy closed(&dialog, &ImportDialog::closed);

    dialog.importDocument();
    dialog.importDocument();

    QCOMPARE(fixture.calls.size(), 1);
    fixture.gate.release(AnswerGate::Accept);
    QTRY_COMPARE(closed.count(), 1);
    QCOMPARE(fixture.calls.size(), 1);
}

// Running out of memory while reading is no fault of the document: it is reported, and the dialog
// stays as it was, previous message included, ready for another try.
void TestImportDialog::otherReadFailure() {
    AnswerGate gate;
    QList<NoteList> calls;
    ExhaustibleImportDialog dialog(gatedImport(&gate, &calls));
    dialog.importDocument();
    QCOMPARE(dialog.error(), message(messages::invalidJson));
    dialog.setText(smallDocument());
    dialog.failNextRead = true;
    QSignalSpy savingChanged(&dialog, &ImportDialog::savingChanged);
    QSignalSpy errorChanged(&dialog, &ImportDialog::errorChanged);
    StderrCapture stderrLines;

    dialog.importDocument();

    const QStringList reported = stderrLines.linesContaining(u"bad_alloc"_qs);
    QCOMPARE(reported.size(), 1);
    QVERIFY2(reported[0].startsWith(u"quillmere.ui: unexpected error in "_qs), qPrintable(reported[0]));
    QCOMPARE(dialog.error(), message(messages::invalidJson));
    QVERIFY(!dialog.saving());
    QCOMPARE(savingChanged.count(), 0);
    QCOMPARE(errorChanged.count(), 0);
    QVERIFY(calls.isEmpty());
    QVERIFY(dialog.isOpen());

    dialog.failNextRead = false;
    dialog.importDocument();
    QCOMPARE(calls.size(), 1);
    gate.release(AnswerGate::Accept);
    QTRY_VERIFY(!dialog.isOpen());
}

enum class CloseAction { Cancel, Back };

void TestImportDialog::closing_data() {
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("whileImporting");

    QTest::newRow("cancel") << int(CloseAction::Cancel) << false;
    QTest::newRow("back") << int(CloseAction::Back) << false;
    QTest::newRow("cancel while importing") << int(CloseAction::Cancel) << true;
    QTest::newRow("back while importing") << int(CloseAction::Back) << true;
}

void TestImportDialog::closing() {
    QFETCH(int, action);
    QFETCH(bool, whileImporting);
    GatedImport fixture;
    ImportDialog &dialog = *fixture.dialog;
    dialog.setText(smallDocument());
    QSignalSpy closed(&dialog, &ImportDialog::closed);
    if (whileImporting) dialog.importDocument();
    // Through the meta-object, as the view calls them.
    const auto act = [&] {
        bool accepted = false;
        if (CloseAction(action) == CloseAction::Back)
            QMetaObject::invokeMethod(&dialog, "requestBack", Q_RETURN_ARG(bool, accepted));
        else
            accepted = QMetaObject::invokeMethod(&dialog, "cancel") && !dialog.isOpen();
        return accepted;
    };

    QCOMPARE(act(), !whileImporting);
    QCOMPARE(act(), !whileImporting);

    QCOMPARE(closed.count(), whileImporting ? 0 : 1);
    QCOMPARE(dialog.isOpen(), whileImporting);
    QCOMPARE(dialog.saving(), whileImporting);
    QCOMPARE(fixture.calls.size(), whileImporting ? 1 : 0);
    if (whileImporting) {
        fixture.gate.release(AnswerGate::Accept);
        QTRY_COMPARE(closed.count(), 1);
    }
}

void TestImportDialog::deletedBeforeAnswer_data() {
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("reportedErrors");

    QTest::newRow("stored") << int(AnswerGate::Accept) << 0;
    QTest::newRow("not stored") << int(AnswerGate::Refuse) << 0;
    QTest::newRow("callback throws") << int(AnswerGate::Fail) << 1;
}

// The home screen may delete the dialog while the store is still busy; the late answer must then
// reach neither the dialog nor the callback object it owned (the sanitizer build checks the memory).
void TestImportDialog::deletedBeforeAnswer() {
    QFETCH(int, outcome);
    QFETCH(int, reportedErrors);
    GatedImport fixture;
    fixture.dialog->setText(smallDocument());
    fixture.dialog->importDocument();
    QCOMPARE(fixture.gate.waiting(), 1);

    fixture.dialog.reset();
    StderrCapture stderrLines;
    fixture.gate.release(AnswerGate::Outcome(outcome));

    QTRY_COMPARE(fixture.gate.answered(), 1);
    QCOMPARE(fixture.gate.waiting(), 0);
    QCOMPARE(stderrLines.linesContaining(QString::fromLatin1(AnswerGate::failure)).size(), reportedErrors);
}

void TestImportDialog::viewLimits_data() {
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("text limit") << QByteArray("textLimit") << QVariant(2097152);
}

// The view binds to these by name, so a property missing from the meta-object would show nothing.
void TestImportDialog::viewLimits() {
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    GatedImport fixture;

    QCOMPARE(fixture.dialog->property(property.constData()), value);
}

QTEST_GUILESS_MAIN(TestImportDialog)
#include "tst_import_dialog.moc"
