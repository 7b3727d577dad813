/*
 * Drives NoteEditor through its setters and save() without a view, and watches its messages,
 * signals and state. Most tests use GatedEditor, whose callback records the texts and then waits,
 * so the busy state can be examined before the test releases an answer. The gate resumes the
 * callback on a later turn of the event loop, which is why those tests wait with QTRY macros.
 * Tests of immediate answers build the editor with callbacks that never wait and check the result
 * right after save().
 */
#include "answer_gate.h"
#include "dialog_checks.h"
#include "note_fixtures.h"
#include "stderr_capture.h"
#include "ui/dialogs/note_editor.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

using namespace notes;
using testsupport::AnswerGate;
using testsupport::StderrCapture;
using ui::NoteEditor;

namespace {

// These messages are spelled out here and not taken from the editor, so a change of wording there
// shows up as a failing test.
const QString titleRequired = u"제목을 입력하십시오."_s;
const QString urlNotHttp = u"http/https 주소를 확인하십시오."_s;
const QString saveFailed = u"저장하지 못했습니다. 입력 내용을 유지했습니다."_s;

struct SaveCall {
    QString title, body, url;
};

// Records its arguments and waits at the gate.
NoteEditor::SaveCallback gatedSave(AnswerGate *gate, QList<SaveCall> *calls) {
    // The template arguments are the callback's parameter types in order. The list is captured by
    // pointer, so it must outlive the editor's calls.
    return testsupport::gatedCallback<QString, QString, QString>(
        gate, [calls](const QString &title, const QString &body, const QString &url) {
            calls->append({title, body, url});
        });
}

// GatedEditor::checkKeptAfterFailure() compares against these same texts, so the two have to
// change together.
void fillValid(NoteEditor &editor) {
    editor.setTitle(u"장보기"_s);
    editor.setBody(u"우유\n빵"_s);
    editor.setUrl(u"https://example.com/list"_s);
}

// An editor whose save callback waits until the test opens the gate.
struct GatedEditor : testsupport::GatedDialog<NoteEditor, SaveCall> {
    // Has to match the name of NoteEditor::save(); as a string it would not follow a rename, and
    // the compiler would not notice.
    static constexpr const char *submitMethod = "save";

    // The callback holds pointers to the fixture's own gate and calls, so the fixture must stay in
    // place for as long as a save can be waiting.
    explicit GatedEditor(std::optional<Note> note = std::nullopt) {
        dialog = std::make_unique<NoteEditor>(std::move(note), gatedSave(&gate, &calls));
    }

    void fill() { fillValid(*dialog); }
    // A failed QCOMPARE by default returns from this function only; the caller carries on with the
    // test already marked as failed.
    void checkKeptAfterFailure() const {
        QCOMPARE(dialog->error(), saveFailed);
        QCOMPARE(dialog->title(), u"장보기"_s);
        QCOMPARE(dialog->body(), u"우유\n빵"_s);
        QCOMPARE(dialog->url(), u"https://example.com/list"_s);
    }
};

// Builds the note from the texts and merges it into the collection the way the home screen does,
// answering false when the record refuses them and leaving the record's message where the home
// screen would show it.
NoteEditor::SaveCallback buildingSave(NoteList *collection, QString *shownMessage) {
    // The texts are taken by value so that the coroutine owns its copies. It never waits, so
    // save() has its answer before it returns.
    return [collection, shownMessage](QString title, QString body, QString url) -> QCoro::Task<bool> {
        try {
            // The constructor throws when a text breaks a note rule, which skips the merge and
            // leaves the collection as it was.
            const Note note(u"note-1"_s, title, body, url, Instant::fromMicrosecondsSinceEpoch(0));
            *collection = mergeNotes(*collection, {note});
            co_return true;
        } catch (const NoteValidationException &refusal) {
            *shownMessage = refusal.message();
            co_return false;
        }
    };
}

} // namespace

// The class has no fields: each test works on an editor of its own, so none depends on what
// another left behind.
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
    // The spaces around the body must survive, as opening a note does not trim it.
    QTest::newRow("note with link") << std::optional(fixtures::makeNote(u"n1"_s, u"장보기"_s, 0,
                                                                        u" 우유\n빵 "_s,
                                                                        u"https://example.com/a"_s))
                                    << false << u"장보기"_s << u" 우유\n빵 "_s << u"https://example.com/a"_s;
    QTest::newRow("note without link") << std::optional(fixtures::makeNote(u"n2"_s, u"회의"_s, 0, u"3시"_s))
                                       << false << u"회의"_s << u"3시"_s << QString();
    // An existing note with an empty title is still not new: isNew follows from whether a note was
    // given, not from its texts.
    QTest::newRow("imported note without title")
        << std::optional(fixtures::makeNote(u"n3"_s, QString(), 0, u"본문만 있음"_s)) << false << QString()
        << u"본문만 있음"_s << QString();
}

void TestNoteEditor::opensWithNoteTexts() {
    QFETCH(std::optional<Note>, note);
    QFETCH(bool, isNew);
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(QString, url);
    GatedEditor fixture(note);
    const NoteEditor &editor = *fixture.dialog;

    QCOMPARE(editor.isNew(), isNew);
    QCOMPARE(editor.title(), title);
    QCOMPARE(editor.body(), body);
    QCOMPARE(editor.url(), url);
    QCOMPARE(editor.titleError(), QString());
    QCOMPARE(editor.urlError(), QString());
    QCOMPARE(editor.error(), QString());
    QCOMPARE(editor.busy(), false);
    QVERIFY(editor.isOpen());
}

void TestNoteEditor::validation_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("titleError");
    QTest::addColumn<QString>("urlError");

    const QString none;
    QTest::newRow("title only") << u"메모"_s << none << none << none << none;
    // The checks look past the surrounding white space, yet the callback receives the texts with
    // it, so trimming is not the editor's work.
    QTest::newRow("texts passed as typed")
        << u"  장보기 \t"_s << u"\n 우유 \n"_s << u"  https://example.com/a  "_s << none << none;
    QTest::newRow("empty title") << none << u"본문"_s << none << titleRequired << none;
    QTest::newRow("spaces-only title") << u"   "_s << none << none << titleRequired << none;
    // Neither character is an ASCII space, but a title made only of them counts as blank too.
    QTest::newRow("ideographic space and BOM title")
        << u"\u3000\uFEFF"_s << none << none << titleRequired << none;
    QTest::newRow("blank title with a valid link")
        << u" "_s << none << u"https://example.com"_s << titleRequired << none;
    // A link of spaces alone counts as no link, so it raises no message even though it is not an
    // http address.
    QTest::newRow("spaces-only link") << u"메모"_s << none << u"   "_s << none << none;
    QTest::newRow("other scheme") << u"메모"_s << none << u"ftp://example.com/file"_s << none << urlNotHttp;
    // The start is 20 characters long, so the link has 20 + 2029 = 2049, one more than the limit
    // of 2048.
    QTest::newRow("link longer than a note allows")
        << u"메모"_s << none << u"https://example.com/"_s + QString(2029, u'a') << none << urlNotHttp;
    // Both fields are checked in one go: a bad title does not hide the message for the link.
    QTest::newRow("empty title and bad link")
        << none << none << u"example.com"_s << titleRequired << urlNotHttp;
}

void TestNoteEditor::validation() {
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(QString, url);
    QFETCH(QString, titleError);
    QFETCH(QString, urlError);
    GatedEditor fixture;
    NoteEditor &editor = *fixture.dialog;
    editor.setTitle(title);
    editor.setBody(body);
    editor.setUrl(url);
    // Connected before save(), since a refusal is signalled during that call.
    QSignalSpy failed(&editor, &NoteEditor::failed);

    editor.save();

    QCOMPARE(editor.titleError(), titleError);
    QCOMPARE(editor.urlError(), urlError);
    const bool valid = titleError.isEmpty() && urlError.isEmpty();
    // A refusal by the checks is a failure the view hears of at once; a save under way is not.
    QCOMPARE(failed.count(), valid ? 0 : 1);
    // The gate is still shut here, so a save that passed the checks must be under way, with its
    // one call already recorded.
    QCOMPARE(editor.busy(), valid);
    QCOMPARE(fixture.calls.size(), valid ? 1 : 0);
    if (valid) {
        QCOMPARE(fixture.calls[0].title, title);
        QCOMPARE(fixture.calls[0].body, body);
        QCOMPARE(fixture.calls[0].url, url);
        fixture.gate.release(AnswerGate::Accept);
        QTRY_VERIFY(!editor.isOpen());
    }
    // The texts stay in the editor whether it refused them or saved them and closed.
    QCOMPARE(editor.title(), title);
    QCOMPARE(editor.url(), url);
}

void TestNoteEditor::messagesStayUntilNextSave() {
    GatedEditor fixture;
    NoteEditor &editor = *fixture.dialog;
    // With the title left empty as well, this save sets both messages. The spy is created after
    // it, so it counts only later changes.
    editor.setUrl(u"mailto:someone@example.com"_s);
    editor.save();
    QSignalSpy validationChanged(&editor, &NoteEditor::validationChanged);

    editor.setTitle(u"고친 제목"_s);
    editor.setUrl(u"https://example.com"_s);

    QCOMPARE(editor.titleError(), titleRequired);
    QCOMPARE(editor.urlError(), urlNotHttp);
    QCOMPARE(validationChanged.count(), 0);
    QVERIFY(fixture.calls.isEmpty());

    editor.save();

    QCOMPARE(editor.titleError(), QString());
    QCOMPARE(editor.urlError(), QString());
    // Two messages are cleared but the view is told once.
    QCOMPARE(validationChanged.count(), 1);
    QCOMPARE(fixture.calls.size(), 1);
    fixture.gate.release(AnswerGate::Accept);
    QTRY_VERIFY(!editor.isOpen());
}

// A stored note may lack a title, as an imported one can, but saving it from the editor requires
// one. The untouched body is passed on as it was, and a missing link arrives as an empty string.
void TestNoteEditor::storedNoteWithoutTitleNeedsOne() {
    GatedEditor fixture(fixtures::makeNote(u"n1"_s, QString(), 0, u"본문"_s));
    NoteEditor &editor = *fixture.dialog;

    editor.save();
    QCOMPARE(editor.titleError(), titleRequired);
    QVERIFY(fixture.calls.isEmpty());

    editor.setTitle(u"새 제목"_s);
    editor.save();
    QCOMPARE(fixture.calls.size(), 1);
    QCOMPARE(fixture.calls[0].title, u"새 제목"_s);
    QCOMPARE(fixture.calls[0].body, u"본문"_s);
    QCOMPARE(fixture.calls[0].url, QString());
    fixture.gate.release(AnswerGate::Accept);
    QTRY_VERIFY(!editor.isOpen());
}

void TestNoteEditor::answer_data() {
    testsupport::addOutcomeRows();
}

// The import dialog runs through the same shared checks; GatedEditor supplies what differs, namely
// the texts to fill in, the method to submit with and what must be kept after a failure.
void TestNoteEditor::answer() {
    testsupport::checkAnswer<GatedEditor>();
}

// The last two differ in where the error appears: ThrowsInside fails in a coroutine and hands back
// a task that carries the error, while ThrowsBeforeStarting throws out of the call itself and
// leaves no task to await.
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
            // Never reached, but co_return is what makes the lambda a coroutine, so that the error
            // is stored in the task. Without it this case would be the same as the next one.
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

    // Checked with no wait: the event loop does not run between save() and here, so a close put
    // off to a later turn would fail.
    QCOMPARE(closed.count(), closes ? 1 : 0);
    QCOMPARE(editor.isOpen(), !closes);
    if (!closes) QVERIFY(!editor.busy());
    // The user sees the same message for a refusal and for an error; only the error is also
    // reported on stderr.
    QCOMPARE(editor.error(), closes ? QString() : saveFailed);
    QCOMPARE(stderrLines.linesContaining(u"refused at once"_s).size(), reportedErrors);
}

void TestNoteEditor::secondSaveCallsOnce() {
    testsupport::checkSecondSubmitCallsOnce<GatedEditor>();
}

// The inline error survives a save that fails validation and disappears as soon as one passes.
void TestNoteEditor::inlineErrorLifecycle() {
    GatedEditor fixture;
    NoteEditor &editor = *fixture.dialog;
    fillValid(editor);
    editor.save();
    fixture.gate.release(AnswerGate::Refuse);
    // The refusal arrives through the event loop, so the next step has to wait for the message to
    // appear.
    QTRY_COMPARE(editor.error(), saveFailed);

    editor.setTitle(u" "_s);
    editor.save();
    QCOMPARE(editor.titleError(), titleRequired);
    QCOMPARE(editor.error(), saveFailed);
    // The blank title was stopped by the checks, so the callback still has only its first call.
    QCOMPARE(fixture.calls.size(), 1);

    editor.setTitle(u"다시"_s);
    editor.save();
    QCOMPARE(editor.titleError(), QString());
    // The old error is gone while the gate is still shut, so starting the save clears it, not the
    // answer.
    QCOMPARE(editor.error(), QString());
    QVERIFY(editor.busy());
    QCOMPARE(fixture.calls.size(), 2);
    fixture.gate.release(AnswerGate::Accept);
    QTRY_VERIFY(!editor.isOpen());
}

void TestNoteEditor::closing_data() {
    testsupport::addClosingRows("saving");
}

void TestNoteEditor::closing() {
    testsupport::checkClosing<GatedEditor>();
}

void TestNoteEditor::deletedBeforeAnswer_data() {
    testsupport::addOutcomeRows();
}

void TestNoteEditor::deletedBeforeAnswer() {
    testsupport::checkDeletedBeforeAnswer<GatedEditor>();
}

void TestNoteEditor::recordRefusesWhatTheFieldAccepted_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shownMessage");

    // Each emoji is one character in the field but two code units in the note.
    const QString emoji = u"\U0001F600"_s;
    // 150 emoji take 300 code units, over the note's limit of 200, while the field counts 150 and
    // accepts them.
    QTest::newRow("150 emoji") << emoji.repeated(150) << QString::fromUtf16(messages::titleTooLong);
    // 100 emoji take exactly 200 code units, which is still allowed.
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

    // The editor's own check passes in both rows, so a refusal can only come from building the
    // note.
    QCOMPARE(editor.titleError(), QString());
    QCOMPARE(shown, shownMessage);
    const bool refused = !shownMessage.isEmpty();
    QCOMPARE(closed.count(), refused ? 0 : 1);
    // The editor learns only that the answer was false and shows its general message; the record's
    // own reason went to shown.
    QCOMPARE(editor.error(), refused ? saveFailed : QString());
    if (refused) QVERIFY(!editor.busy());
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

    // For an unknown name property() returns an invalid QVariant, which differs from each expected
    // value.
    QCOMPARE(fixture.dialog->property(property.constData()), value);
}

QTEST_GUILESS_MAIN(TestNoteEditor)
#include "tst_note_editor.moc"
