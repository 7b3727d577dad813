#include "answer_gate.h"
#include "dialog_checks.h"
#include "note_fixtures.h"
#include "stderr_capture.h"
#include "ui/dialogs/import_dialog.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <new>

using namespace Qt::StringLiterals;

using namespace notes;
using testsupport::AnswerGate;
using testsupport::StderrCapture;
using ui::ImportDialog;

namespace {

const QString importFailed = u"가져오기를 저장하지 못했습니다. 기존 메모를 유지했습니다."_s;

// No length is passed, so the text must end with a null code unit; fromUtf16 reads up to it.
QString message(const char16_t *text) {
    return QString::fromUtf16(text);
}

// Keeps the order of the collection, so comparing two results checks order as well as membership.
QStringList idsOf(const NoteList &notes) {
    QStringList ids;
    for (const Note &note : notes)
        ids.append(note.id());
    return ids;
}

// Records the collections it is given and waits at the gate.
ImportDialog::ImportCallback gatedImport(AnswerGate *gate, QList<NoteList> *calls) {
    return testsupport::gatedCallback<NoteList>(gate,
                                                [calls](const NoteList &notes) { calls->append(notes); });
}

// Runs out of memory on the next read when asked to, and reads normally otherwise.
class ExhaustibleImportDialog : public ImportDialog {
public:
    using ImportDialog::ImportDialog;
    // Stays in force until the test clears it: each read throws while it is true.
    bool failNextRead = false;

protected:
    NoteList readDocument(const QString &text) const override {
        if (failNextRead) throw std::bad_alloc();
        return ImportDialog::readDocument(text);
    }
};

QString smallDocument() {
    return exportNotesJson({fixtures::makeNote(u"c"_s, u"셋째"_s, 3, u"다"_s),
                            fixtures::makeNote(u"a"_s, u"첫째"_s, 1, u"가"_s),
                            fixtures::makeNote(u"b"_s, u"둘째"_s, 2, u"나"_s)});
}

// A dialog whose import callback waits until the test opens the gate.
struct GatedImport : testsupport::GatedDialog<ImportDialog, NoteList> {
    static constexpr const char *submitMethod = "importDocument";

    // The callback keeps plain pointers to the fixture's gate and call list, so it must not run
    // after the fixture is gone.
    GatedImport() { dialog = std::make_unique<ImportDialog>(gatedImport(&gate, &calls)); }

    void fill() { dialog->setText(smallDocument()); }
    // A failed QCOMPARE returns from this helper only; the calling test function carries on and
    // has to check for the failure itself.
    void checkKeptAfterFailure() const {
        QCOMPARE(dialog->error(), importFailed);
        QCOMPARE(dialog->text(), smallDocument());
    }
};

// Every syllable takes three bytes of UTF-8: far fewer characters than the field allows, but more
// bytes than a document may have. Its body is also too long for a note, so only the size check
// explains the size message.
QString hangulDocument() {
    return u"{\"schemaVersion\":1,\"notes\":[{\"id\":\"a\",\"title\":\"\",\"body\":\""_s +
           QString(700000, u'가') + u"\",\"updatedAt\":\"2024-01-01T00:00:00.000Z\"}]}"_s;
}

// A long ASCII document cut by the field at its limit: exactly 2 MiB, so only its broken syntax
// is wrong with it.
QString asciiDocumentCutAtLimit() {
    const QString start = u"{\"schemaVersion\":1,\"notes\":[{\"id\":\"a\",\"title\":\""_s;
    return start + QString(ImportDialog::textLimitCharacters - start.size(), u'a');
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
    QVERIFY(!dialog.busy());
    QVERIFY(dialog.isOpen());
}

void TestImportDialog::readRefusals_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty field") << QString() << message(messages::invalidJson);
    QTest::newRow("empty array") << u"[]"_s << message(messages::wrongRoot);
    QTest::newRow("ASCII cut at the field limit")
        << asciiDocumentCutAtLimit() << message(messages::invalidJson);
    QTest::newRow("Hangul past 2 MiB of UTF-8") << hangulDocument() << message(messages::inputTooLarge);
    QTest::newRow("note breaking a note rule")
        << u"{\"schemaVersion\":1,\"notes\":[{\"id\":\"a\",\"title\":\"\",\"body\":\" \",\"updatedAt\":"
           u"\"2024-01-01T00:00:00Z\"}]}"_s
        << message(messages::noteEmpty);
}

void TestImportDialog::readRefusals() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    QVERIFY(text.size() <= ImportDialog::textLimitCharacters);
    GatedImport fixture;
    ImportDialog &dialog = *fixture.dialog;
    dialog.setText(text);
    QSignalSpy busyChanged(&dialog, &ImportDialog::busyChanged);
    QString errorAtFailure = u"(not failed)"_s;
    QObject::connect(&dialog, &ImportDialog::failed, &dialog, [&] { errorAtFailure = dialog.error(); });

    dialog.importDocument();

    QCOMPARE(dialog.error(), message);
    // The view hears of the refusal once, with its message already in place.
    QCOMPARE(errorAtFailure, message);
    QVERIFY(!dialog.busy());
    QCOMPARE(busyChanged.count(), 0);
    QVERIFY(fixture.calls.isEmpty());
    QCOMPARE(dialog.text(), text);
    QVERIFY(dialog.isOpen());
}

void TestImportDialog::secondRefusalReplacesFirst() {
    GatedImport fixture;
    ImportDialog &dialog = *fixture.dialog;
    dialog.importDocument();
    QCOMPARE(dialog.error(), message(messages::invalidJson));

    dialog.setText(u"[]"_s);
    dialog.importDocument();
    QCOMPARE(dialog.error(), message(messages::wrongRoot));

    dialog.setText(smallDocument());
    dialog.importDocument();
    QCOMPARE(dialog.error(), QString());
    QVERIFY(dialog.busy());
    fixture.gate.release(AnswerGate::Accept);
    QTRY_VERIFY(!dialog.isOpen());
}

void TestImportDialog::validDocuments_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("ids");

    QTest::newRow("empty notes array") << u"{\"schemaVersion\":1,\"notes\":[]}"_s << QStringList();
    QTest::newRow("notes in document order") << smallDocument() << QStringList{u"c"_s, u"a"_s, u"b"_s};
    QTest::newRow("white space around the document")
        << u"\n  "_s + smallDocument() + u" \n"_s << QStringList{u"c"_s, u"a"_s, u"b"_s};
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
    QVERIFY(dialog.busy());
    fixture.gate.release(AnswerGate::Accept);
    QTRY_VERIFY(!dialog.isOpen());
}

void TestImportDialog::answer_data() {
    testsupport::addOutcomeRows();
}

void TestImportDialog::answer() {
    testsupport::checkAnswer<GatedImport>();
}

void TestImportDialog::secondImportCallsOnce() {
    testsupport::checkSecondSubmitCallsOnce<GatedImport>();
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
    QSignalSpy busyChanged(&dialog, &ImportDialog::busyChanged);
    QSignalSpy errorChanged(&dialog, &ImportDialog::errorChanged);
    StderrCapture stderrLines;

    dialog.importDocument();

    const QStringList reported = stderrLines.linesContaining(u"bad_alloc"_s);
    QCOMPARE(reported.size(), 1);
    QVERIFY2(reported[0].startsWith(u"quillmere.ui: unexpected error in "_s), qPrintable(reported[0]));
    QCOMPARE(dialog.error(), message(messages::invalidJson));
    QVERIFY(!dialog.busy());
    QCOMPARE(busyChanged.count(), 0);
    QCOMPARE(errorChanged.count(), 0);
    QVERIFY(calls.isEmpty());
    QVERIFY(dialog.isOpen());

    dialog.failNextRead = false;
    dialog.importDocument();
    QCOMPARE(calls.size(), 1);
    gate.release(AnswerGate::Accept);
    QTRY_VERIFY(!dialog.isOpen());
}

void TestImportDialog::closing_data() {
    testsupport::addClosingRows("importing");
}

void TestImportDialog::closing() {
    testsupport::checkClosing<GatedImport>();
}

void TestImportDialog::deletedBeforeAnswer_data() {
    testsupport::addOutcomeRows();
}

void TestImportDialog::deletedBeforeAnswer() {
    testsupport::checkDeletedBeforeAnswer<GatedImport>();
}

void TestImportDialog::viewLimits_data() {
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("text limit") << QByteArray("textLimit") << QVariant(2097152);
    // Built from the document limits, and exactly the text the dialog has always shown.
    QTest::newRow("explanation") << QByteArray("explanation")
                                 << QVariant(
                                        u"기존 메모와 합칩니다. 같은 ID는 수정 시각이 더 최신인 메모를 "
                                        u"사용하고, 시각이 같으면 기존 메모를 "
                                        u"유지합니다. JSON은 최대 2 MiB, 전체 메모는 최대 1,000개입니다."_s);
}

// The view binds to these by name, so a property missing from the meta-object would show nothing.
void TestImportDialog::viewLimits() {
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    GatedImport fixture;

    // property() looks the name up at run time and gives an invalid QVariant when there is no such
    // property, so a missing one fails the comparison.
    QCOMPARE(fixture.dialog->property(property.constData()), value);
}

// Runs on a QCoreApplication, which gives the event loop the gate needs without a display. The moc
// file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestImportDialog)
#include "tst_import_dialog.moc"
