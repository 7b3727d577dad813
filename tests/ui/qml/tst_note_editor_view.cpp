/*
 * Exercises the note editor view together with its controller: character limits, input method
 * composition, validation, saving, closing, focus order and accessible names. A test builds an
 * EditorOnScreen, waits for isOpen() and sends input through the harness, then compares the items
 * with the controller's values. Unless a test supplies its own save callback, a save that passes
 * validation waits in the gate, which counts the calls and holds the dialog busy until it is
 * released. Functions ending in _data supply the rows for the test of the same name.
 */
#include "answer_gate.h"
#include "dialog_on_screen.h"
#include "qml_harness.h"

#include "note_fixtures.h"
#include "notes/notes.h"
#include "ui/dialogs/note_editor.h"

#include <QAccessible>
#include <QTest>

using namespace Qt::StringLiterals;

using testsupport::AnswerGate;
using uitest::QmlHarness;

namespace {

// One character to the reader but two UTF-16 units, so its size() is 2. This tells a limit on
// characters from a limit on QString length.
const QString smile = u"\U0001F600"_s;

// The body is five characters long, 2 + 1 for the line break + 2, which is where the 5/20000
// counter comes from.
notes::Note noteWithoutLink() {
    return notes::Note(u"n1"_s, u"장보기"_s, u"우유\n계란"_s, std::nullopt,
                       notes::Instant::fromMicrosecondsSinceEpoch(fixtures::jan2024));
}

// Builds the record from the texts as the home screen does, and refuses what the record refuses.
QCoro::Task<bool> buildNote(QString title, QString body, QString url) {
    try {
        // Built only for the checks in its constructor; the object itself is not used.
        const notes::Note note(u"n1"_s, title, body, url,
                               notes::Instant::fromMicrosecondsSinceEpoch(fixtures::jan2024));
        co_return true;
    } catch (const notes::NoteValidationException &) {
        // The exception must not leave the callback: false is the answer that makes the editor
        // show an error and stay open.
        co_return false;
    }
}

// The editor view on screen, with its controller and a save callback that waits for the test.
struct EditorOnScreen : uitest::DialogOnScreen<ui::NoteEditor> {
    explicit EditorOnScreen(std::optional<notes::Note> note = std::nullopt,
                            ui::NoteEditor::SaveCallback onSave = {}) {
        // onSave is tested before it is moved from, and an empty one selects the gate. With a
        // callback of its own a test leaves the gate unused, so gate.calls() says nothing there.
        dialog = std::make_unique<ui::NoteEditor>(
            std::move(note),
            onSave ? std::move(onSave) : [this](QString, QString, QString) { return gate.wait(); });
        show(u"NoteEditorView"_s);
    }
};

} // namespace

class NoteEditorViewTest : public QObject {
    Q_OBJECT

private slots:
    // Set again for each test function or data row, as Qt Test forgets the patterns afterwards.
    // Any warning, including one from a QML binding, then fails the test.
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    void opensForNewNote();
    void opensForExistingNote();
    void limitsCountCharacters_data();
    void limitsCountCharacters();
    void titleWithinFieldButBeyondRecord();
    void compositionMayRunPastLimit_data();
    void compositionMayRunPastLimit();
    void validationMessagesShowBelowFields();
    void savingDisablesEverything();
    void escapeNeverCloses();
    void backRequestClosesOnlyWhenIdle_data();
    void backRequestClosesOnlyWhenIdle();
    void backWorksWhereverTheFocusIs_data();
    void backWorksWhereverTheFocusIs();
    void leftClickFromAWaylandPointerKeepsTheDialog();
    void saveCommitsPendingComposition();
    void enterDoesNotSave();
    void tabMovesThroughTheForm();
    void controlsHaveAccessibleNames();
    void linkHintIsAnHttpsExample();
};

void NoteEditorViewTest::opensForNewNote() {
    EditorOnScreen screen;
    QVERIFY(screen.view);
    QTRY_VERIFY(screen.isOpen());
    QVERIFY(screen.item("note-title")->hasActiveFocus());
    const QStringList texts = screen.texts();
    QVERIFY2(texts.contains(u"새 메모"_s), qPrintable(texts.join(u'|')));
    // The counters are present from the start, not only once something has been typed.
    for (const char *counter : {"0/200", "0/20000", "0/2048"})
        QVERIFY2(texts.contains(QString::fromLatin1(counter)), counter);
    for (const char *id : {"note-title", "note-body", "note-url"})
        QCOMPARE(screen.item(id)->property("text").toString(), QString());
}

void NoteEditorViewTest::opensForExistingNote() {
    EditorOnScreen screen(noteWithoutLink());
    QTRY_VERIFY(screen.isOpen());
    QCOMPARE(screen.item("note-title")->property("text").toString(), u"장보기"_s);
    QCOMPARE(screen.item("note-body")->property("text").toString(), u"우유\n계란"_s);
    QCOMPARE(screen.item("note-url")->property("text").toString(), QString());
    const QStringList texts = screen.texts();
    QVERIFY(texts.contains(u"메모 수정"_s));
    QVERIFY(texts.contains(u"3/200"_s));
    QVERIFY(texts.contains(u"5/20000"_s));
}

void NoteEditorViewTest::limitsCountCharacters_data() {
    // An empty "typed" column skips the typing step, so such a row tests the paste alone.
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("counter");
    const QString full = QString(200, u'a');
    QTest::newRow("201st character typed into the title is refused")
        << QByteArray("note-title") << full << u"b"_s << full << u"200/200"_s;
    // 5 characters times 50 is 250; the first 200 are 40 whole repeats, so the cut comes from the
    // end.
    QTest::newRow("paste into an empty title keeps the first 200")
        << QByteArray("note-title") << u"가나다라마"_s.repeated(50) << QString()
        << u"가나다라마"_s.repeated(40) << u"200/200"_s;
    // 150 emoji take 300 UTF-16 units, so a limit on units would cut them at 100 and the counter
    // would not read 150.
    QTest::newRow("150 emoji are 150 characters") << QByteArray("note-title") << smile.repeated(150)
                                                  << QString() << smile.repeated(150) << u"150/200"_s;
    QTest::newRow("link paste keeps the first 2048") << QByteArray("note-url") << QString(3000, u'x')
                                                     << QString() << QString(2048, u'x') << u"2048/2048"_s;
    // The expected text is 40000 UTF-16 units long, and a cut counted in units could leave half
    // the emoji.
    QTest::newRow("body paste keeps the first 20000 emoji")
        << QByteArray("note-body") << smile.repeated(20010) << QString() << smile.repeated(20000)
        << u"20000/20000"_s;
}

void NoteEditorViewTest::limitsCountCharacters() {
    QFETCH(QByteArray, field);
    QFETCH(QString, pasted);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(QString, counter);
    EditorOnScreen screen;
    QTRY_VERIFY(screen.isOpen());
    QQuickItem *input = screen.item(field.constData());
    screen.harness.click(input);
    QVERIFY(input->hasActiveFocus());
    screen.harness.paste(pasted);
    if (!typed.isEmpty()) {
        // Typed once at the end and once at the start. If the field inserted the letter and then
        // cut the tail, the second attempt would leave "b" followed by 199 "a" instead of the old
        // text.
        screen.harness.type(typed);
        screen.harness.key(Qt::Key_Home);
        screen.harness.type(typed);
    }
    QCOMPARE(input->property("text").toString(), expected);
    // The controller must hold the shortened text too, otherwise a save would send more than the
    // field shows.
    const QString bound = field == "note-title" ? screen.dialog->title()
                          : field == "note-url" ? screen.dialog->url()
                                                : screen.dialog->body();
    QCOMPARE(bound, expected);
    QVERIFY2(screen.texts().contains(counter), qPrintable(counter));
}

void NoteEditorViewTest::titleWithinFieldButBeyondRecord() {
    EditorOnScreen screen(std::nullopt, buildNote);
    QTRY_VERIFY(screen.isOpen());
    // No click is needed because the title has the focus on opening. The text is 150 of the 200
    // characters the field allows, yet 300 UTF-16 units, and the record refuses it.
    screen.harness.paste(smile.repeated(150));
    screen.harness.click(screen.item("save-note"));
    // The error is also checked for being non-empty, because an empty string could match an item
    // without text before the answer has arrived.
    QTRY_VERIFY(screen.texts().contains(screen.dialog->error()) && !screen.dialog->error().isEmpty());
    QVERIFY(!screen.dialog->busy());
    QVERIFY(screen.item("note-title")->isEnabled());
    QCOMPARE(screen.item("note-title")->property("text").toString(), smile.repeated(150));
    QVERIFY(screen.isOpen());
}

void NoteEditorViewTest::compositionMayRunPastLimit_data() {
    // Steps: "p:x" pre-edit x; "c:x" commit x; "c:x|y" commit x and go on composing y; "blur" the
    // focus moves to the body field.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("whileComposing");
    QTest::addColumn<QString>("expected");
    // Leaves room for exactly two more characters.
    const QString almost = QString(198, u'a');
    // Text being composed is not part of the text property, so while ㄱ or 그 is in progress the
    // property holds 198 + 1 characters. The commit of 글 then fills the field to 200.
    QTest::newRow("two syllables that fit keep their order")
        << almost << QStringList{u"p:ㅎ"_s, u"p:하"_s, u"c:한|ㄱ"_s, u"p:그"_s, u"c:글"_s} << almost + u"한"_s
        << almost + u"한글"_s;
    // Starts at 199. Committing 한 and 글 gives 201 while ㅁ is still being composed, and that excess
    // is left alone for the time being. The last commit ends the composition and the text is cut
    // back to 200, so only 한 survives.
    QTest::newRow("composition past the limit is cut when it ends")
        << almost + u"a"_s << QStringList{u"p:하"_s, u"c:한|ㄱ"_s, u"c:글|ㅁ"_s, u"c:메"_s}
        << almost + u"a한글"_s << almost + u"a한"_s;
    // The commit arrives after the focus has moved to the body, and must still land in the title:
    // 198 + 1 = 199.
    QTest::newRow("commit caused by leaving the field")
        << almost << QStringList{u"p:하"_s, u"p:한"_s, u"blur"_s, u"c:한"_s} << almost << almost + u"한"_s;
    // With 200 characters already there the late commit has no room, and it must not push out an
    // existing character either.
    QTest::newRow("commit on leaving a full field is refused")
        << QString(200, u'a') << QStringList{u"p:하"_s, u"blur"_s, u"c:하"_s} << QString(200, u'a')
        << QString(200, u'a');
}

void NoteEditorViewTest::compositionMayRunPastLimit() {
    QFETCH(QString, before);
    QFETCH(QStringList, steps);
    QFETCH(QString, whileComposing);
    QFETCH(QString, expected);
    EditorOnScreen screen;
    QTRY_VERIFY(screen.isOpen());
    QQuickItem *title = screen.item("note-title");
    screen.harness.paste(before);
    bool sawComposingText = false;
    for (const QString &step : steps) {
        // Only the focus moves here. The commit that follows it is a separate step, still sent to
        // the title.
        if (step == u"blur") {
            screen.harness.click(screen.item("note-body"));
            QVERIFY(!title->hasActiveFocus());
            continue;
        }
        // Drops the two-character prefix. "c:한|ㄱ" then commits 한 and goes on with ㄱ, while "c:글"
        // has no second section, so the new pre-edit text is empty and the composition ends.
        const QString argument = step.mid(2);
        if (step.startsWith(u"p:"))
            QmlHarness::preedit(title, argument);
        else
            QmlHarness::commit(title, argument.section(u'|', 0, 0), argument.section(u'|', 1, 1));
        // One matching step is enough, since the text grows from commit to commit and the row
        // names just one of those states.
        if (title->property("inputMethodComposing").toBool())
            sawComposingText = sawComposingText || title->property("text").toString() == whileComposing;
    }
    // Without this a row could pass although no composition ever took place.
    QVERIFY(sawComposingText);
    QVERIFY(!title->property("inputMethodComposing").toBool());
    QCOMPARE(title->property("text").toString(), expected);
    QCOMPARE(screen.dialog->title(), expected);
}

void NoteEditorViewTest::validationMessagesShowBelowFields() {
    EditorOnScreen screen;
    QTRY_VERIFY(screen.isOpen());
    // The title is left empty on purpose, so a single click on save has to report two fields at
    // once.
    screen.harness.click(screen.item("note-url"));
    screen.harness.type(u"ftp://example.com"_s);
    screen.harness.click(screen.item("save-note"));
    const QStringList texts = screen.texts();
    QVERIFY(texts.contains(screen.dialog->titleError()));
    QVERIFY(texts.contains(screen.dialog->urlError()));
    QVERIFY(!screen.dialog->titleError().isEmpty() && !screen.dialog->urlError().isEmpty());
    // Invalid input stops at the controller and never reaches the save callback.
    QCOMPARE(screen.gate.calls(), 0);

    // Each message takes room of its own below its field instead of running under the next one.
    QRectF previous;
    // The order matters: the ids run from top to bottom, and each area is compared with the one
    // before it.
    for (const char *id : {"note-title", "note-body", "note-url"}) {
        const QQuickItem *field = screen.field(id);
        QVERIFY2(field, id);
        // Scene coordinates make fields and their nested texts comparable whatever their parents
        // are.
        const QRectF area = field->mapRectToScene(field->boundingRect());
        // The first field has nothing above it, so the null rectangle passes.
        QVERIFY2(previous.isNull() || previous.bottom() <= area.top(), id);
        const auto parts = field->findChildren<QQuickItem *>();
        for (const QQuickItem *part : parts) {
            // The text class is matched by name because Qt does not offer it as a public C++ type.
            // Half a pixel of tolerance allows for fractional positions in the layout.
            if (part->isVisible() && part->inherits("QQuickText") &&
                !part->property("text").toString().isEmpty())
                QVERIFY2(part->mapRectToScene(part->boundingRect()).bottom() <= area.bottom() + 0.5, id);
        }
        previous = area;
    }
}

void NoteEditorViewTest::savingDisablesEverything() {
    EditorOnScreen screen;
    QTRY_VERIFY(screen.isOpen());
    QCOMPARE(screen.item("save-note")->property("text").toString(), u"저장"_s);
    // A title is needed to get past validation; without it the dialog would not become busy.
    screen.harness.type(u"회의 메모"_s);
    screen.harness.click(screen.item("save-note"));
    QTRY_VERIFY(screen.dialog->busy());
    QCOMPARE(screen.gate.calls(), 1);
    for (const char *id : {"note-title", "note-body", "note-url", "save-note"})
        QVERIFY2(!screen.item(id)->isEnabled(), id);
    QQuickItem *cancel = screen.buttonLabelled(u"취소"_s);
    QVERIFY(cancel);
    QVERIFY(!cancel->isEnabled());
    QCOMPARE(screen.item("save-note")->property("text").toString(), u"저장 중..."_s);
    QVERIFY(screen.texts().contains(u"저장 중..."_s));

    // The disabled button has to swallow this click, so no second save is started.
    screen.harness.click(screen.item("save-note"));
    QCOMPARE(screen.gate.calls(), 1);
    screen.gate.release(AnswerGate::Accept);
    // Accepting closes both sides: the view disappears and the controller reports closed.
    QTRY_VERIFY(!screen.view->property("visible").toBool());
    QVERIFY(!screen.dialog->isOpen());
}

void NoteEditorViewTest::escapeNeverCloses() {
    EditorOnScreen screen;
    QTRY_VERIFY(screen.isOpen());
    screen.harness.key(Qt::Key_Escape);
    // Nothing signals that a key was ignored, so the test gives a wrong close 50 ms to happen.
    QTest::qWait(50);
    QVERIFY(screen.isOpen());
    QVERIFY(screen.dialog->isOpen());

    // Second half: the same key while a save is pending. The title is there so that the save
    // starts at all.
    screen.harness.type(u"제목"_s);
    screen.harness.click(screen.item("save-note"));
    QTRY_VERIFY(screen.dialog->busy());
    screen.harness.key(Qt::Key_Escape);
    QTest::qWait(50);
    QVERIFY(screen.isOpen());
    QVERIFY(screen.dialog->busy());
}

void NoteEditorViewTest::backRequestClosesOnlyWhenIdle_data() {
    QTest::addColumn<bool>("mouse");
    QTest::newRow("back key") << false;
    QTest::newRow("mouse back button") << true;
}

void NoteEditorViewTest::backRequestClosesOnlyWhenIdle() {
    QFETCH(bool, mouse);
    EditorOnScreen screen;
    QTRY_VERIFY(screen.isOpen());
    // Sends the same request by either route, so one test body serves both rows. The key goes to
    // whatever has the focus, the mouse button to the middle of the content.
    const auto goBack = [&] {
        if (mouse)
            screen.harness.click(screen.view->property("contentItem").value<QQuickItem *>(), Qt::BackButton);
        else
            screen.harness.key(Qt::Key_Back);
    };
    screen.harness.type(u"제목"_s);
    screen.harness.click(screen.item("save-note"));
    QTRY_VERIFY(screen.dialog->busy());
    // While the save is pending the request must be dropped, not kept for later: after the refusal
    // the dialog is still there for the second goBack().
    goBack();
    QTest::qWait(50);
    QVERIFY(screen.dialog->isOpen());
    QVERIFY(screen.dialog->busy());

    screen.gate.release(AnswerGate::Refuse);
    QTRY_VERIFY(!screen.dialog->busy());
    // Disabling the fields took the active focus from them, and the back key needs a focused item
    // inside the dialog.
    screen.item("note-title")->forceActiveFocus();
    goBack();
    QTRY_VERIFY(!screen.view->property("visible").toBool());
    QVERIFY(!screen.dialog->isOpen());
    // Still the one save from above: going back closes the dialog without saving again.
    QCOMPARE(screen.gate.calls(), 1);
}

void NoteEditorViewTest::backWorksWhereverTheFocusIs_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("mouse");
    // The "focus" column names the item to focus in the key rows and the item to click in the
    // mouse rows.
    QTest::newRow("key, on the dialog itself") << u"dialog"_s << false;
    QTest::newRow("key, on the save button") << u"save"_s << false;
    QTest::newRow("key, on the cancel button") << u"cancel"_s << false;
    QTest::newRow("mouse, over the title") << u"title"_s << true;
    QTest::newRow("mouse, over the save button") << u"save"_s << true;
}

// A back request closes the idle dialog wherever the keyboard focus is and wherever over the dialog
// the back button is clicked.
void NoteEditorViewTest::backWorksWhereverTheFocusIs() {
    QFETCH(QString, focus);
    QFETCH(bool, mouse);
    EditorOnScreen screen;
    QTRY_VERIFY(screen.isOpen());
    // The content item's parent stands for the dialog itself, and the header for the title. Any
    // name other than dialog, save or cancel ends up at the header, so a new row with a new name
    // needs its own branch.
    QQuickItem *target = nullptr;
    if (focus == u"dialog")
        target = screen.view->property("contentItem").value<QQuickItem *>()->parentItem();
    else if (focus == u"save")
        target = screen.item("save-note");
    else if (focus == u"cancel")
        target = screen.buttonLabelled(u"취소"_s);
    else
        target = screen.view->property("header").value<QQuickItem *>();
    QVERIFY(target);
    if (mouse) {
        screen.harness.click(target, Qt::BackButton);
    } else {
        target->forceActiveFocus(Qt::TabFocusReason);
        // The key is delivered to the active focus item, so sending it earlier would test the
        // wrong place.
        QTRY_VERIFY(target->hasActiveFocus());
        screen.harness.key(Qt::Key_Back);
    }
    QTRY_VERIFY(!screen.dialog->isOpen());
    QTRY_VERIFY(!screen.view->property("visible").toBool());
}

// Qt 6.4's Wayland plugin reports the mouse as a touchpad with finger points, for which pointer
// handlers do not look at the button: the dialog's handler of the mouse's back button took every
// left click into the dialog as a back request and closed it.
void NoteEditorViewTest::leftClickFromAWaylandPointerKeepsTheDialog() {
    EditorOnScreen screen;
    QTRY_VERIFY(screen.isOpen());
    QQuickItem *body = screen.item("note-body");
    screen.harness.clickFromWaylandPointer(body, QPointF(body->width() / 2, body->height() / 2));
    QTest::qWait(100);
    QVERIFY(screen.dialog->isOpen());
    QVERIFY(screen.view->property("visible").toBool());
    // Staying open is not enough: the click must also have reached the field below the handler.
    QVERIFY(body->hasActiveFocus());
    // The same pointer with the back button still has to close the dialog, so ignoring this kind
    // of device altogether would fail here.
    screen.harness.clickFromWaylandPointer(body, QPointF(body->width() / 2, body->height() / 2),
                                           Qt::BackButton);
    QTRY_VERIFY(!screen.dialog->isOpen());
}

// Where a button does not take the focus when clicked (macOS), the field keeps its composition
// until the save: the syllable being composed must still reach the callback.
void NoteEditorViewTest::saveCommitsPendingComposition() {
    // Declared before the screen, so it is destroyed after it and the reference held by the
    // callback stays valid.
    QList<QStringList> calls;
    EditorOnScreen screen(std::nullopt,
                          [&calls](QString title, QString body, QString url) -> QCoro::Task<bool> {
                              calls.append({title, body, url});
                              // Refusing keeps the dialog open, so the title can still be examined
                              // after the save.
                              co_return false;
                          });
    QTRY_VERIFY(screen.isOpen());
    // Gives the button the macOS behaviour on any platform. With the usual policy the click would
    // move the focus, and that alone would end the composition.
    screen.item("save-note")->setProperty("focusPolicy", int(Qt::NoFocus));
    QQuickItem *title = screen.item("note-title");
    QTRY_VERIFY(title->hasActiveFocus());
    // Leaves 한 committed and 글 still being composed, so the text property lacks the second
    // syllable when save is clicked.
    QmlHarness::commit(title, u"한"_s, u"글"_s);
    QCOMPARE(title->property("preeditText").toString(), u"글"_s);
    screen.harness.click(screen.item("save-note"));
    QTRY_COMPARE(calls.size(), 1);
    QCOMPARE(calls.first().first(), u"한글"_s);
    // Exactly once: nothing is left composing that could arrive a second time.
    QCOMPARE(title->property("preeditText").toString(), QString());
    QCOMPARE(title->property("text").toString(), u"한글"_s);
}

void NoteEditorViewTest::enterDoesNotSave() {
    EditorOnScreen screen;
    QTRY_VERIFY(screen.isOpen());
    screen.harness.type(u"제목"_s);
    // Return and the keypad's Enter are separate key codes in Qt, so both are tried.
    screen.harness.key(Qt::Key_Return);
    screen.harness.key(Qt::Key_Enter);
    screen.harness.click(screen.item("note-url"));
    // Title and link are both valid here, so a save set off by Return would reach the gate and be
    // counted; validation cannot hide it.
    screen.harness.type(u"https://example.com"_s);
    screen.harness.key(Qt::Key_Return);
    screen.harness.click(screen.item("note-body"));
    screen.harness.type(u"첫 줄"_s);
    // In the body Return keeps its ordinary meaning and becomes the line break in the expected
    // text.
    screen.harness.key(Qt::Key_Return);
    screen.harness.type(u"둘째 줄"_s);
    QTest::qWait(50);
    QCOMPARE(screen.gate.calls(), 0);
    QVERIFY(!screen.dialog->busy());
    QCOMPARE(screen.dialog->title(), u"제목"_s);
    QCOMPARE(screen.dialog->body(), u"첫 줄\n둘째 줄"_s);
}

// Tab leaves the multi-line body for the link field like any other field, and Backtab comes back,
// without typing a tab character into the note.
void NoteEditorViewTest::tabMovesThroughTheForm() {
    EditorOnScreen screen;
    QTRY_VERIFY(screen.isOpen());
    QTRY_VERIFY(screen.item("note-title")->hasActiveFocus());
    screen.harness.key(Qt::Key_Tab);
    QTRY_VERIFY(screen.item("note-body")->hasActiveFocus());
    // Typing between the two Tab presses proves that the body really takes input, and gives the
    // last check a text in which a stray tab would show.
    screen.harness.type(u"본문"_s);
    screen.harness.key(Qt::Key_Tab);
    QTRY_VERIFY(screen.item("note-url")->hasActiveFocus());
    screen.harness.key(Qt::Key_Backtab);
    QTRY_VERIFY(screen.item("note-body")->hasActiveFocus());
    screen.harness.key(Qt::Key_Backtab);
    QTRY_VERIFY(screen.item("note-title")->hasActiveFocus());
    QCOMPARE(screen.dialog->body(), u"본문"_s);
}

void NoteEditorViewTest::controlsHaveAccessibleNames() {
    EditorOnScreen screen;
    QTRY_VERIFY(screen.isOpen());
    // The accessible name carries the optional mark of the body and link labels, so a changed
    // label has to be changed here as well.
    const QList<QPair<const char *, QString>> expected = {
        {"note-title", u"제목"_s},
        {"note-body", u"내용 (선택)"_s},
        {"note-url", u"링크 (선택)"_s},
        {"save-note", u"저장"_s},
    };
    for (const auto &[id, name] : expected) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(screen.item(id));
        // Checked before use, since Qt returns null for an object without an accessible interface;
        // the id tells which control failed.
        QVERIFY2(accessible, id);
        QCOMPARE(accessible->text(QAccessible::Name), name);
    }
    QVERIFY(screen.buttonLabelled(u"취소"_s));
}

void NoteEditorViewTest::linkHintIsAnHttpsExample() {
    EditorOnScreen screen;
    QTRY_VERIFY(screen.isOpen());
    // The hint is read from the surrounding field, not from the text input inside it that item()
    // returns. It must pass the same check as a link the user enters, so the example is one the
    // editor would accept.
    const QString hint = screen.field("note-url")->property("hint").toString();
    QVERIFY2(hint.startsWith(u"https://"_s) && notes::isValidNoteUrl(hint), qPrintable(hint));
}

QTEST_MAIN(NoteEditorViewTest)
#include "tst_note_editor_view.moc"
