#include "answer_gate.h"
#include "note_fixtures.h"
#include "stderr_capture.h"
#include "ui/dialogs/note_editor.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace notes;
using testsupport::AnswerGate;
using testsupport::StderrCapture;
using ui::NoteEditor;

namespace {

const QString titleRequired = u"제목을 입력하십시오."_qs;
const QString urlNotHttp = u"http/https 주소를 확인하십시오."_qs;
const QString saveFailed = u"저장하지 못했습니다. 입력 내용을 유지했습니다."_qs;

struct SaveCall {
    QString title, body, url;
};

// Records its arguments and waits at the gate. Like the home screen's callback, it reads its own
// captures after the wait, so it breaks if the editor does not keep it alive until it answers.
NoteEditor::SaveCallback gatedSave(AnswerGate *gate, QList<SaveCall> *calls) {
    return [gate = QPointer<AnswerGate>(gate), calls](QString title, QString body,
                                                      QString url) -> QCoro::Task<bool> {
        calls->append({title, body, url});
        const bool stored = co_await gate->wait();
        co_return stored && !gate.isNull();
    };
}

// An editor whose save callback waits until the test opens the gate.
struct GatedEditor {
    explicit GatedEditor(std::optional<Note> note = std::nullopt)
        : editor(std::make_unique<NoteEditor>(std::move(note), gatedSave(&gate, &calls))) {}

    AnswerGate gate;
    QList<SaveCall> calls;
    std::unique_ptr<NoteEditor> editor;
};

// Builds the note from the texts and merges it into the collection the way the home screen does,
// answering false when the record refuses them and leaving the record's message where the home
// screen would show it.
NoteEditor::SaveCallback buildingSave(NoteList *collection, QString *shownMessage) {
    return [collection, shownMessage](QString title, QString body, QString url) -> QCoro::Task<bool> {
        try {
            const Note note(u"note-1"_qs, title, body, url, Instant::fromMicrosecondsSinceEpoch(0));
            *collection = mergeNotes(*collection, {note});
            co_return true;
        } catch (const NoteValidationException &refusal) {
            *shownMessage = refusal.message();
            co_return false;
        }
    };
}

void fillValid(NoteEditor &editor) {
    editor.setTitle(u"장보기"_qs);
    editor.setBody(u"우유\n빵"_qs);
    editor.setUrl(u"https://example.com/list"_qs);
}

} // namespace

class TestNoteEditor : public QObject {
    Q_OBJECT

private slots:
    void opensWithNoteTexts_data();
    void opensWithNoteTexts();
    void validation_data();
    void validation();
    void messagesStayUntilNextSave();
    void storedNoteWithoutTitleNeedsOne();
    void answer_data();
    void answer();
    void immediateAnswer_data();
    void immediateAnswer();
    void secondSaveCallsOnce();
    void inlineErrorLifecycle();
    void closing_data();
    void closing();
    void deletedBeforeAnswer_data();
    void deletedBeforeAnswer();
    void recordRefusesWhatTheFieldAccepted_data();
    void recordRefusesWhatTheFieldAccepted();
    void viewLimits_data();
    void viewLimits();
};

void TestNoteEditor::opensWithNoteTexts_data() {
    QTest::addColumn<std::optional<Note>>("note");
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("url");

    QTest::newRow("new note") << std::optional<Note>() << true << QString() << QString() << QString();
    QTest::newRow("note with link") << std::optional(fixtures::makeNote(u"n1"_qs, u"장보기"_qs, 0,
                                                                        u" 우유\n빵 "_qs,
                                                                        u"https://example.com/a"_qs))
                                    << false << u"장보기"_qs << u" 우유\n빵 "_qs
                                    << u"https://example.com/a"_qs;
    QTest::newRow("note without link")
        << std::optional(fixtures::makeNote(u"n2"_qs, u"회의"_qs, 0, u"3시"_qs)) << false << u"회의"_qs
        << u"3시"_qs << QString();
    QTest::newRow("imported note without title")
        << std::optional(fixtures::makeNote(u"n3"_qs, QString(), 0, u"본문만 있음"_qs)) << false << QString()
        << u"본문만 있음"_qs << QString();
}

void TestNoteEditor::opensWithNoteTexts() {
    QFETCH(std::optional<Note>, note);
    QFETCH(bool, isNew);
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(QString, url);
    GatedEditor fixture(note);
    const NoteEditor &editor = *fixture.editor;

    QCOMPARE(editor.isNew(), isNew);
    QCOMPARE(editor.title(), title);
    QCOMPARE(editor.body(), body);
    QCOMPARE(editor.url(), url);
    QCOMPARE(editor.titleError(), QString());
    QCOMPARE(editor.urlError(), QString());
    QCOMPARE(editor.error(), QString());
    QCOMPARE(editor.saving(), false);
    QVERIFY(editor.isOpen());
}

void TestNoteEditor::validation_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("titleError");
    QTest::addColumn<QString>("urlError");

    const QString none;
    QTest::newRow("title only") << u"메모"_qs << none << none << none << none;
    QTest::newRow("texts passed as typed")
        << u"  장보기 \t"_qs << u"\n 우유 \n"_qs << u"  https://example.com/a  "_qs << none << none;
    QTest::newRow("empty title") << none << u"본문"_qs << none << titleRequired << none;
    QTest::newRow("spaces-only title") << u"   "_qs << none << none << titleRequired << none;
    QTest::newRow("ideographic space and BOM title")
        << u"\u3000\uFEFF"_qs << none << none << titleRequired << none;
    QTest::newRow("blank title with a valid link")
        << u" "_qs << none << u"https://example.com"_qs << titleRequired << none;
    QTest::newRow("spaces-only link") << u"메모"_qs << none << u"   "_qs << none << none;
    QTest::newRow("other scheme") << u"메모"_qs << none << u"ftp://example.com/file"_qs << none << urlNotHttp;
    QTest::newRow("link longer than a note allows")
        << u"메모"_qs << none << u"https://example.com/"_qs + QString(2029, u'a') << none << urlNotHttp;
    QTest::newRow("empty title and bad link")
        << none << none << u"example.com"_qs << titleRequired << urlNotHttp;
}

void TestNoteEditor::validation() {
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(QString, url);
    QFETCH(QString, titleError);
    QFETCH(QString, urlError);
    GatedEditor fixture;
    NoteEditor &editor = *fixture.editor;
    editor.setTitle(title);
    editor.setBody(body);
    editor.setUrl(url);

    editor.save();

    QCOMPARE(editor.titleError(), titleError);
    QCOMPARE(editor.urlError(), urlError);
    const bool valid = titleError.isEmpty() && urlError.isEmpty();
    QCOMPARE(editor.saving(), valid);
    QCOMPARE(fixture.calls.size(), valid ? 1 : 0);
    if (valid) {
        QCOMPARE(fixture.calls[0].title, title);
        QCOMPARE(fixture.calls[0].body, body);
        QCOMPARE(fixture.calls[0].url, url);
        fixture.gate.release(AnswerGate::Accept);
        QTRY_VERIFY(!editor.isOpen());
    }
    QCOMPARE(editor.title(), title);
    QCOMPARE(editor.url(), url);
}

void TestNoteEditor::messagesStayUntilNextSave() {
    GatedEditor fixture;
    NoteEditor &editor = *fixture.editor;
    editor.setUrl(u"mailto:someone@example.com"_qs);
    editor.save();
    QSignalSpy validationChanged(&editor, &NoteEditor::validationChanged);

    editor.setTitle(u"고친 제목"_qs);
    editor.setUrl(u"https://example.com"_qs);

    QCOMPARE(editor.titleError(), titleRequired);
    QCOMPARE(editor.urlError(), urlNotHttp);
    QCOMPARE(validationChanged.count(), 0);
    QVERIFY(fixture.calls.isEmpty());

    editor.save();

    QCOMPARE(editor.titleError(), QString());
    QCOMPARE(editor.urlError(), QString());
    QCOMPARE(validationChanged.count(), 1);
    QCOMPARE(fixture.calls.size(), 1);
    fixture.gate.release(AnswerGate::Accept);
    QTRY_VERIFY(!editor.isOpen());
}

void TestNoteEditor::storedNoteWithoutTitleNeedsOne() {
    GatedEditor fixture(fixtures::makeNote(u"n1"_qs, QString(), 0, u"본문"_qs));
    NoteEditor &editor = *fixture.editor;

    editor.save();
    QCOMPARE(editor.titleError(), titleRequired);
    QVERIFY(fixture.calls.isEmpty());

    editor.setTitle(u"새 제목"_qs);
    editor.save();
    QCOMPARE(fixture.calls.size(), 1);
    QCOMPARE(fixture.calls[0].title, u"새 제목"_qs);
    QCOMPARE(fixture.calls[0].body, u"본문"_qs);
    QCOMPARE(fixture.calls[0].url, QString());
    fixture.gate.release(AnswerGate::Accept);
    QTRY_VERIFY(!editor.isOpen());
}

void TestNoteEditor::answer_data() {
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("reportedErrors");

    QTest::newRow("stored") << int(AnswerGate::Accept) << true << 0;
    QTest::newRow("not stored") << int(AnswerGate::Refuse) << false << 0;
    QTest::newRow("callback throws") << int(AnswerGate::Fail) << false << 1;
}

void TestNoteEditor::answer() {
    QFETCH(int, outcome);
    QFETCH(bool, closes);
    QFETCH(int, reportedErrors);
    GatedEditor fixture;
    NoteEditor &editor = *fixture.editor;
    fillValid(editor);
    QSignalSpy closed(&editor, &NoteEditor::closed);
    QSignalSpy savingChanged(&editor, &NoteEditor::savingChanged);

    QVERIFY(QMetaObject::invokeMethod(&editor, "save"));

    QVERIFY(editor.saving());
    QCOMPARE(savingChanged.count(), 1);
    QCOMPARE(fixture.gate.waiting(), 1);

    StderrCapture stderrLines;
    fixture.gate.release(AnswerGate::Outcome(outcome));
    QTRY_COMPARE(fixture.gate.answered(), 1);

    QCOMPARE(closed.count(), closes ? 1 : 0);
    QCOMPARE(editor.isOpen(), !closes);
    if (!closes) {
        QVERIFY(!editor.saving());
        QCOMPARE(editor.error(), saveFailed);
        QCOMPARE(editor.title(), u"장보기"_qs);
        QCOMPARE(editor.body(), u"우유\n빵"_qs);
        QCOMPARE(editor.url(), u"https://example.com/list"_qs);
    }
    QCOMPARE(stderrLines.linesContaining(QString::fromLatin1(AnswerGate::failure)).size(), reportedErrors);
}

enum class Immediate { Accepts, Refuses, ThrowsInside, ThrowsBeforeStarting };

void TestNoteEditor::immediateAnswer_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("reportedErrors");

    QTest::newRow("answers true at once") << int(Immediate::Accepts) << true << 0;
    QTest::newRow("answers false at once") << int(Immediate::Refuses) << false << 0;
    QTest::newRow("throws before its first wait") << int(Immediate::ThrowsInside) << false << 1;
    QTest::newRow("throws instead of returning a task") << int(Immediate::ThrowsBeforeStarting) << false << 1;
}

// A callback may answer before it ever waits; the editor must then end up exactly where a late
// answer would have left it, within the one call to save.
void TestNoteEditor::immediateAnswer() {
    QFETCH(int, kind);
    QFETCH(bool, closes);
    QFETCH(int, reportedErrors);
    NoteEditor::SaveCallback callback;
    switch (Immediate(kind)) {
    case Immediate::Accepts:
        callback = [](QString, QString, QString) -> QCoro::Task<bool> { co_return true; };
        break;
    case Immediate::Refuses:
        callback = [](QString, QString, QString) -> QCoro::Task<bool> { co_return false; };
        break;
    case Immediate::ThrowsInside:
        callback = [](QString, QString, QString) -> QCoro::Task<bool> {
            throw std::runtime_error("refused at once");
            co_return true;
        };
        break;
    case Immediate::ThrowsBeforeStarting:
        callback = [](QString, QString, QString) -> QCoro::Task<bool> {
            throw std::runtime_error("refused at once");
        };
        break;
    }
    NoteEditor editor(std::nullopt, callback);
    fillValid(editor);
    QSignalSpy closed(&editor, &NoteEditor::closed);
    StderrCapture stderrLines;

    editor.save();

    QCOMPARE(closed.count(), closes ? 1 : 0);
    QCOMPARE(editor.isOpen(), !closes);
    if (!closes) QVERIFY(!editor.saving());
    QCOMPARE(editor.error(), closes ? QString() : saveFailed);
    QCOMPARE(stderrLines.linesContaining(u"refused at once"_qs).size(), reportedErrors);
}

void TestNoteEditor::secondSaveCallsOnce() {
    GatedEditor fixture;
    NoteEditor &editor = *fixture.editor;
    fillValid(editor);
    QSignalSpy closed(&editor, &NoteEditor::closed);

    editor.save();
    editor.save();

    QCOMPARE(fixture.calls.size(), 1);
    fixture.gate.release(AnswerGate::Accept);
    QTRY_COMPARE(closed.count(), 1);
    QCOMPARE(fixture.calls.size(), 1);
}

// The inline error survives a save that fails validation and disappears as soon as one passes.
void TestNoteEditor::inlineErrorLifecycle() {
    GatedEditor fixture;
    NoteEditor &editor = *fixture.editor;
    fillValid(editor);
    editor.save();
    fixture.gate.release(AnswerGate::Refuse);
    QTRY_COMPARE(editor.error(), saveFailed);

    editor.setTitle(u" "_qs);
    editor.save();
    QCOMPARE(editor.titleError(), titleRequired);
    QCOMPARE(editor.error(), saveFailed);
    QCOMPARE(fixture.calls.size(), 1);

    editor.setTitle(u"다시"_qs);
    editor.save();
    QCOMPARE(editor.titleError(), QString());
    QCOMPARE(editor.error(), QString());
    QVERIFY(editor.saving());
    QCOMPARE(fixture.calls.size(), 2);
    fixture.gate.release(AnswerGate::Accept);
    QTRY_VERIFY(!editor.isOpen());
}

enum class CloseAction { Cancel, Back };

void TestNoteEditor::closing_data() {
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("whileSaving");

    QTest::newRow("cancel") << int(CloseAction::Cancel) << false;
    QTest::newRow("back") << int(CloseAction::Back) << false;
    QTest::newRow("cancel while saving") << int(CloseAction::Cancel) << true;
    QTest::newRow("back while saving") << int(CloseAction::Back) << true;
}

void TestNoteEditor::closing() {
    QFETCH(int, action);
    QFETCH(bool, whileSaving);
    GatedEditor fixture;
    NoteEditor &editor = *fixture.editor;
    fillValid(editor);
    QSignalSpy closed(&editor, &NoteEditor::closed);
    if (whileSaving) editor.save();
    // Through the meta-object, as the view calls them.
    const auto act = [&] {
        bool accepted = false;
        if (CloseAction(action) == CloseAction::Back)
            QMetaObject::invokeMethod(&editor, "requestBack", Q_RETURN_ARG(bool, accepted));
        else
            accepted = QMetaObject::invokeMethod(&editor, "cancel") && !editor.isOpen();
        return accepted;
    };

    QCOMPARE(act(), !whileSaving);
    QCOMPARE(act(), !whileSaving);

    QCOMPARE(closed.count(), whileSaving ? 0 : 1);
    QCOMPARE(editor.isOpen(), whileSaving);
    QCOMPARE(editor.saving(), whileSaving);
    QCOMPARE(fixture.calls.size(), whileSaving ? 1 : 0);
    if (whileSaving) {
        fixture.gate.release(AnswerGate::Accept);
        QTRY_COMPARE(closed.count(), 1);
    }
}

void TestNoteEditor::deletedBeforeAnswer_data() {
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("reportedErrors");

    QTest::newRow("stored") << int(AnswerGate::Accept) << 0;
    QTest::newRow("not stored") << int(AnswerGate::Refuse) << 0;
    QTest::newRow("callback throws") << int(AnswerGate::Fail) << 1;
}

// The home screen may delete the editor while the store is still busy; the late answer must then
// reach neither the editor nor the callback object it owned (the sanitizer build checks the memory).
void TestNoteEditor::deletedBeforeAnswer() {
    QFETCH(int, outcome);
    QFETCH(int, reportedErrors);
    GatedEditor fixture;
    fillValid(*fixture.editor);
    fixture.editor->save();
    QCOMPARE(fixture.gate.waiting(), 1);

    fixture.editor.reset();
    StderrCapture stderrLines;
    fixture.gate.release(AnswerGate::Outcome(outcome));

    QTRY_COMPARE(fixture.gate.answered(), 1);
    QCOMPARE(fixture.gate.waiting(), 0);
    QCOMPARE(stderrLines.linesContaining(QString::fromLatin1(AnswerGate::failure)).size(), reportedErrors);
}

void TestNoteEditor::recordRefusesWhatTheFieldAccepted_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shownMessage");

    // Each emoji is one character in the field but two code units in the note.
    const QString emoji = u"\U0001F600"_qs;
    QTest::newRow("150 emoji") << emoji.repeated(150) << QString::fromUtf16(messages::titleTooLong);
    QTest::newRow("100 emoji") << emoji.repeated(100) << QString();
}

void TestNoteEditor::recordRefusesWhatTheFieldAccepted() {
    QFETCH(QString, title);
    QFETCH(QString, shownMessage);
    NoteList collection;
    QString shown;
    NoteEditor editor(std::nullopt, buildingSave(&collection, &shown));
    QSignalSpy closed(&editor, &NoteEditor::closed);
    editor.setTitle(title);

    editor.save();

    QCOMPARE(editor.titleError(), QString());
    QCOMPARE(shown, shownMessage);
    const bool refused = !shownMessage.isEmpty();
    QCOMPARE(closed.count(), refused ? 0 : 1);
    QCOMPARE(editor.error(), refused ? saveFailed : QString());
    if (refused) QVERIFY(!editor.saving());
    QCOMPARE(editor.title(), title);
    QCOMPARE(collection.size(), refused ? 0 : 1);
    if (!refused) QCOMPARE(collection[0].title(), title);
}

void TestNoteEditor::viewLimits_data() {
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("title limit") << QByteArray("titleLimit") << QVariant(200);
    QTest::newRow("body limit") << QByteArray("bodyLimit") << QVariant(20000);
    QTest::newRow("link limit") << QByteArray("urlLimit") << QVariant(2048);
}

// The view binds to these by name, so a property missing from the meta-object would show nothing.
void TestNoteEditor::viewLimits() {
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    GatedEditor fixture;

    QCOMPARE(fixture.editor->property(property.constData()), value);
}

QTEST_GUILESS_MAIN(TestNoteEditor)
#include "tst_note_editor.moc"
