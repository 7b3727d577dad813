/*
 * Drives the home screen's state object through loading, editing, deleting, importing, exporting
 * and searching, over a fake store and a recording clipboard. A test builds a Home, starts the
 * load, acts through the state or the dialog that was just opened, and then checks the messages,
 * the notes in memory and the stored document. Loads and writes finish through the event loop, so
 * tests wait for them. To look at the screen halfway through, a test makes the store hold the
 * operation and releases it afterwards.
 */
#include "fake_note_store.h"
#include "note_comparison.h"
#include "note_fixtures.h"
#include "notes/notes.h"
#include "recording_clipboard.h"
#include "task_runner.h"
#include "ui/dialogs/delete_confirmation.h"
#include "ui/dialogs/export_dialog.h"
#include "ui/dialogs/import_dialog.h"
#include "ui/dialogs/note_editor.h"
#include "ui/home/notes_home.h"
#include "ui/home/notes_home_state.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

using namespace notes;
using fixtures::jan2024;
using fixtures::makeNote;
using testsupport::FakeNoteStore;
using ui::NotesHomeState;

namespace {

// The tests compare these texts in full with what the screen reports, so a change of wording there
// has to be made here too.
const QString loadFailed = u"저장된 메모를 읽지 못했습니다. 기존 데이터를 덮어쓰지 않았습니다."_s;
const QString saveFailed = u"저장하지 못했습니다. 기존 메모를 유지했습니다. 다시 시도하십시오."_s;
const QString noteSaved = u"메모를 저장했습니다."_s;
const QString noteDeleted = u"메모를 삭제했습니다."_s;
const QString copied = u"JSON을 복사했습니다."_s;
const QString copyFailed = u"복사하지 못했습니다. JSON 텍스트를 선택하여 복사하십시오."_s;

// The home screen over a fake store and clipboard, with the dialogs it opens and the messages it
// shows recorded as they come.
struct Home {
    explicit Home(std::optional<QString> document = std::nullopt) {
        // The condition looks at the optional, not at the text: an empty text is still stored as a
        // document, while nullopt leaves the store with none, as on a first start.
        if (document) store->setDocument(*document);
        home = std::make_unique<ui::NotesHome>(store, clipboard);
        state = home->state();
        // Both connections are made before start() is called, so nothing emitted during the first
        // load is missed. The lambdas capture this, so a Home has to stay where it was built.
        QObject::connect(state, &NotesHomeState::message,
                         [this](const QString &text) { messages.append(text); });
        QObject::connect(state, &NotesHomeState::dialogOpened, [this](ui::DialogController *dialog) {
            // The signal carries the base type, and qobject_cast gives null for the other kinds,
            // so one opening sets one of the four pointers. A later dialog of the same kind
            // replaces the earlier one.
            if (auto *opened = qobject_cast<ui::NoteEditor *>(dialog)) editor = opened;
            if (auto *opened = qobject_cast<ui::ImportDialog *>(dialog)) importer = opened;
            if (auto *opened = qobject_cast<ui::ExportDialog *>(dialog)) exporter = opened;
            if (auto *opened = qobject_cast<ui::DeleteConfirmation *>(dialog)) confirmation = opened;
        });
    }

    // Starts the first load and lets it finish.
    bool started() {
        // True means only that loading has ended, with or without success; tests that care look at
        // loadError(). False means the wait timed out.
        state->start();
        return QTest::qWaitFor([this] { return !state->loading(); });
    }
    // This returns at once when nothing is running. It says nothing about dialogs or messages,
    // which may follow a little later, so callers often wait for those separately.
    bool idle() {
        return QTest::qWaitFor([this] { return !state->saving() && !state->loading(); });
    }
    // Each later clock reading gives the same instant and each draw the same number, whatever
    // bound is asked for, so a note's identifier and time can be predicted exactly.
    void fixClock(qint64 us, quint32 draw = 0xbeef) {
        state->setClock([us] { return Instant::fromMicrosecondsSinceEpoch(us); });
        state->setRandom([draw](quint32) { return draw; });
    }
    // Opens the editor for the note (or a new one), fills it in and presses save.
    void save(const QString &id, const QString &title, const QString &body = {}, const QString &url = {}) {
        // An empty id means a new note. The editor pointer is checked right after the call, so the
        // dialog has to be announced before newNote or editNote returns. Fields left at their
        // defaults are cleared: editing b with a title alone also empties its body. The write is
        // only begun here, and the caller waits for it. A failing QVERIFY leaves this helper but
        // not the calling test.
        if (id.isEmpty())
            state->newNote();
        else
            state->editNote(id);
        QVERIFY(editor);
        editor->setTitle(title);
        editor->setBody(body);
        editor->setUrl(url);
        editor->save();
    }

    std::shared_ptr<FakeNoteStore> store = std::make_shared<FakeNoteStore>();
    std::shared_ptr<testsupport::RecordingClipboard> clipboard =
        std::make_shared<testsupport::RecordingClipboard>();
    std::unique_ptr<ui::NotesHome> home;
    // Taken from home, so it must not be used after home.reset().
    NotesHomeState *state = nullptr;
    QStringList messages;
    // A QPointer turns null when its dialog is deleted. Null can therefore mean "never opened" or
    // "already gone", and checks that a dialog has closed accept both null and not open.
    QPointer<ui::NoteEditor> editor;
    QPointer<ui::ImportDialog> importer;
    QPointer<ui::ExportDialog> exporter;
    QPointer<ui::DeleteConfirmation> confirmation;
};

QString documentOf(const NoteList &notes) {
    return exportNotesJson(notes);
}

QStringList ids(const NoteList &notes) {
    QStringList out;
    for (const Note &note : notes)
        out.append(note.id());
    return out;
}

// The instants 10, 30 and 20 make the newest-first order b, c, a differ from the collection order
// a, b, c, so a test can tell which one it sees. Note c has no title, for the places that show a
// placeholder.
NoteList threeNotes() {
    return {makeNote(u"a"_s, u"장보기"_s, 10), makeNote(u"b"_s, u"회의 메모"_s, 30, u"오후 세 시"_s),
            makeNote(u"c"_s, u""_s, 20, u"제목 없는 내용"_s)};
}

} // namespace

class TestNotesHomeState : public QObject {
    Q_OBJECT

private slots:
    void firstStartShowsNoNotes();
    void loadsStoredNotesNewestFirst();
    void failedLoadNeverWrites_data();
    void failedLoadNeverWrites();
    void retryAfterRepairShowsNotes();
    void persistRefuses_data();
    void persistRefuses();
    void newNoteGetsIdentifier();
    void editedNoteIsAlwaysLater_data();
    void editedNoteIsAlwaysLater();
    void saveRefusedByRecordKeepsDialogOpen();
    void failedWriteKeepsNotes_data();
    void failedWriteKeepsNotes();
    void savingStateDisablesEditing();
    void concurrentWriteIsRefusedSilently();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void deleteConfirmationNamesUntitledNote();
    void importCountsEveryPastedNote();
    void importOverLimitWritesNothing();
    void exportShowsDocumentAndCopies_data();
    void exportShowsDocumentAndCopies();
    void menuHandlerFollowsCanEdit();
    void screenGoneDuringWrite();
    void search_data();
    void search();
};

void TestNotesHomeState::firstStartShowsNoNotes() {
    Home h;
    // The state counts as loading even before start() is called, so editing is off from the very
    // beginning.
    QVERIFY(h.state->loading());
    QVERIFY(!h.state->canEdit());
    QVERIFY(h.started());
    QCOMPARE(h.state->totalCount(), 0);
    QCOMPARE(h.state->loadError(), QString());
    QCOMPARE(h.state->countText(), u"메모 0개 / 전체 0개"_s);
    QCOMPARE(h.state->emptyText(), u"아직 메모가 없습니다.\n새 메모로 첫 기록을 남겨보십시오."_s);
    QVERIFY(h.state->canEdit());
    QVERIFY(h.messages.isEmpty());
    // Loading from an empty store must not create a document in it.
    QVERIFY(!h.store->document());
}

void TestNotesHomeState::loadsStoredNotesNewestFirst() {
    Home h(documentOf(threeNotes()));
    QVERIFY(h.started());
    // notes() keeps the stored order; only the visible list is sorted.
    QCOMPARE(ids(h.state->notes()), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    QCOMPARE(ids(h.state->visibleNotes()->notes()), (QStringList{u"b"_s, u"c"_s, u"a"_s}));
    QCOMPARE(h.state->countText(), u"메모 3개 / 전체 3개"_s);
}

void TestNotesHomeState::failedLoadNeverWrites_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("storeFails");
    QTest::newRow("damaged document") << u"{\"schemaVersion\":1,\"notes\":[{]}"_s << false;
    QTest::newRow("wrong schema version") << u"{\"schemaVersion\":2,\"notes\":[]}"_s << false;
    QTest::newRow("empty text") << QString() << false;
    // The document itself is valid here, so the refusals that follow can only come from the failed
    // load and not from the content.
    QTest::newRow("store fails") << documentOf(threeNotes()) << true;
}

// After a failed load every write is refused, whatever the user tries, so the stored document is
// never overwritten.
void TestNotesHomeState::failedLoadNeverWrites() {
    QFETCH(QString, document);
    QFETCH(bool, storeFails);
    Home h(document);
    // This has to be set before started(), which runs the load that is meant to fail.
    if (storeFails) h.store->failLoads(FakeNoteStore::Failure::Storage);
    QVERIFY(h.started());
    QCOMPARE(h.state->loadError(), loadFailed);
    QVERIFY(!h.state->canEdit());
    QCOMPARE(h.state->totalCount(), 0);

    h.state->newNote();
    QVERIFY(!h.editor);
    h.state->menuSelected(ui::NotesHomeState::ImportNotes);
    h.state->menuSelected(ui::NotesHomeState::ExportNotes);
    QVERIFY(!h.importer);
    QVERIFY(!h.exporter);

    // Even a write that reaches the write path directly is refused.
    const auto direct = testsupport::start(h.state->persist(NoteList{makeNote(u"x"_s, u"x"_s)}, noteSaved));
    QVERIFY(testsupport::waitFor(direct));
    // The value is an optional: holding false, it shows that the task finished and refused, which
    // an empty optional would not.
    QCOMPARE(direct->value, std::optional<bool>(false));
    QCOMPARE(h.store->saves(), 0);
    // The text must be identical, not just equivalent, so even rewriting the damaged document in
    // place would fail here.
    QCOMPARE(h.store->document(), std::optional<QString>(document));
    QVERIFY(h.messages.isEmpty());
}

void TestNotesHomeState::retryAfterRepairShowsNotes() {
    Home h(u"not json"_s);
    QVERIFY(h.started());
    QCOMPARE(h.state->loadError(), loadFailed);
    h.store->setDocument(documentOf(threeNotes()));
    // Held only now, after the first load has finished. Holding the second one keeps retry()
    // halfway, so the test can see that the old error disappears as soon as loading starts, before
    // the result is known.
    h.store->holdLoads();
    h.state->retry();
    QVERIFY(h.state->loading());
    QCOMPARE(h.state->loadError(), QString());
    h.store->releaseLoads();
    QVERIFY(h.idle());
    QCOMPARE(h.state->loadError(), QString());
    QCOMPARE(h.state->totalCount(), 3);
    QVERIFY(h.state->canEdit());
}

void TestNotesHomeState::persistRefuses_data() {
    QTest::addColumn<QString>("situation");
    QTest::newRow("while saving") << u"saving"_s;
    QTest::newRow("while loading") << u"loading"_s;
    QTest::newRow("after a failed load") << u"failed"_s;
}

void TestNotesHomeState::persistRefuses() {
    QFETCH(QString, situation);
    Home h(situation == u"failed" ? u"{"_s : documentOf(threeNotes()));
    // started() cannot be used in this case: with loads held it would wait until it timed out.
    if (situation == u"loading") {
        h.store->holdLoads();
        h.state->start();
        QVERIFY(h.state->loading());
    } else {
        QVERIFY(h.started());
    }
    // A real write is put in progress by confirming a deletion and holding it in the store.
    if (situation == u"saving") {
        h.store->holdSaves();
        h.state->deleteNote(u"a"_s);
        QVERIFY(h.confirmation);
        h.confirmation->confirm();
        QTRY_VERIFY(h.state->saving());
    }
    // Counted after the held write has begun, so only a save made by the persist call below could
    // change the number.
    const int savesBefore = h.store->saves();
    // An empty list would wipe all three notes if it were accepted, which makes a wrong acceptance
    // as visible as possible.
    const auto answer = testsupport::start(h.state->persist(NoteList(), noteSaved));
    QVERIFY(testsupport::waitFor(answer));
    QCOMPARE(answer->value, std::optional<bool>(false));
    QCOMPARE(h.store->saves(), savesBefore);
    // This has to be checked before the release, because the held deletion reports its own message
    // once it finishes.
    QVERIFY(h.messages.isEmpty());
    // Both are released whatever the situation, so a held load or write can end and idle() does
    // not time out.
    h.store->releaseLoads();
    h.store->releaseSaves();
    QVERIFY(h.idle());
}

void TestNotesHomeState::newNoteGetsIdentifier() {
    Home h;
    QVERIFY(h.started());
    // The identifier is the clock in microseconds, a hyphen and the draw in lower-case
    // hexadecimal: 0x3fffffff - 1 becomes "3ffffffe".
    h.fixClock(jan2024 + 5, 0x3fffffff - 1);
    h.save({}, u"  새 글  "_s, u" 본문 \n"_s, u" https://example.com "_s);
    QVERIFY(h.idle());
    QTRY_VERIFY(!h.editor || !h.editor->isOpen());
    QCOMPARE(h.state->totalCount(), 1);
    const Note note = h.state->notes().first();
    QCOMPARE(note.id(), QString::number(jan2024 + 5) + u"-3ffffffe"_s);
    // Title and address lose the spaces around them, while the body keeps its spaces and its line
    // break exactly as typed.
    QCOMPARE(note.title(), u"새 글"_s);
    QCOMPARE(note.body(), u" 본문 \n"_s);
    QCOMPARE(note.url(), std::optional<QString>(u"https://example.com"_s));
    QCOMPARE(note.updatedAt().microsecondsSinceEpoch(), jan2024 + 5);
    QCOMPARE(h.messages, QStringList{noteSaved});
    QCOMPARE(h.store->document(), std::optional<QString>(documentOf(h.state->notes())));

    // Without a fixed clock and draw the identifier still has its shape.
    Home fresh;
    QVERIFY(fresh.started());
    fresh.save({}, u"제목"_s);
    QVERIFY(fresh.idle());
    QTRY_COMPARE(fresh.state->totalCount(), 1);
    // At least 16 digits, as the present time in microseconds has, then up to eight hexadecimal
    // digits without leading zeros; a draw of zero is written as a single 0.
    static const QRegularExpression shape(u"^[0-9]{16,}-(0|[1-9a-f][0-9a-f]{0,7})$"_s);
    QVERIFY2(shape.match(fresh.state->notes().first().id()).hasMatch(),
             qPrintable(fresh.state->notes().first().id()));
}

void TestNotesHomeState::editedNoteIsAlwaysLater_data() {
    QTest::addColumn<qint64>("clockAfterNote");
    QTest::addColumn<qint64>("expectedAfterNote");
    // An edit takes the clock's time only if that is later than the note's own. Otherwise it gets
    // the old time plus 1000 microseconds, so a clock that stands still or is a day behind (86,400
    // seconds) cannot make an edited note look older than before.
    QTest::newRow("clock equal") << qint64(0) << qint64(1000);
    QTest::newRow("clock earlier") << qint64(-86'400'000'000LL) << qint64(1000);
    QTest::newRow("clock one microsecond later") << qint64(1) << qint64(1);
}

void TestNotesHomeState::editedNoteIsAlwaysLater() {
    QFETCH(qint64, clockAfterNote);
    QFETCH(qint64, expectedAfterNote);
    Home h(documentOf(threeNotes()));
    QVERIFY(h.started());
    // Position 1 in the collection is b. Its instant is read from the loaded note, and the clock
    // is set relative to it.
    const qint64 old = h.state->notes().at(1).updatedAt().microsecondsSinceEpoch();
    h.fixClock(old + clockAfterNote);
    h.save(u"b"_s, u"회의 메모 (수정)"_s);
    QVERIFY(h.idle());
    QTRY_COMPARE(h.messages, QStringList{noteSaved});
    QCOMPARE(h.state->totalCount(), 3);
    // The edited note is looked up at the same position, so an edit must replace it in place
    // rather than append it.
    const Note edited = h.state->notes().at(1);
    QCOMPARE(edited.id(), u"b"_s);
    QCOMPARE(edited.title(), u"회의 메모 (수정)"_s);
    QCOMPARE(edited.updatedAt().microsecondsSinceEpoch(), old + expectedAfterNote);
}

void TestNotesHomeState::saveRefusedByRecordKeepsDialogOpen() {
    Home h;
    QVERIFY(h.started());
    // The editor counts graphemes, the record UTF-16 code units: 101 emoji pass the field's limit of
    // 200 but are 202 code units.
    h.save({}, QString(u"😀"_s).repeated(101));
    // The dialog has to stop being busy after a refusal, or the user could not shorten the title
    // and save again.
    QTRY_VERIFY(!h.editor->busy());
    QVERIFY(h.editor->isOpen());
    QCOMPARE(h.messages, QStringList{u"제목은 200자 이내로 입력하십시오."_s});
    QCOMPARE(h.store->saves(), 0);
    QCOMPARE(h.state->totalCount(), 0);
}

void TestNotesHomeState::failedWriteKeepsNotes_data() {
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("message");
    // The failure travels through the table as an int and is cast back in the test. Both kinds of
    // failure must lead to the same message.
    QTest::newRow("store refuses") << int(FakeNoteStore::Failure::Storage) << saveFailed;
    QTest::newRow("unexpected error") << int(FakeNoteStore::Failure::Unexpected) << saveFailed;
}

void TestNotesHomeState::failedWriteKeepsNotes() {
    QFETCH(int, failure);
    QFETCH(QString, message);
    const QString stored = documentOf(threeNotes());
    Home h(stored);
    QVERIFY(h.started());
    // Set after the load, so that only the write fails.
    h.store->failSaves(FakeNoteStore::Failure(failure));
    h.save(u"a"_s, u"바뀐 제목"_s);
    QVERIFY(h.idle());
    QTRY_VERIFY(!h.editor->busy());
    QVERIFY(h.editor->isOpen());
    QCOMPARE(h.messages, QStringList{message});
    // An empty string means no difference; otherwise the text describes it in the test output.
    // Neither the notes in memory nor the stored text may show the new title after a failed write.
    QCOMPARE(testsupport::firstDifference(threeNotes(), h.state->notes()), QString());
    QCOMPARE(h.store->document(), std::optional<QString>(stored));
}

void TestNotesHomeState::savingStateDisablesEditing() {
    Home h(documentOf(threeNotes()));
    QVERIFY(h.started());
    h.store->holdSaves();
    h.save(u"a"_s, u"다른 제목"_s);
    QTRY_VERIFY(h.state->saving());
    QVERIFY(!h.state->canEdit());
    // The open editor is put aside and the pointer cleared, so that a second editor opened by the
    // calls below would show up as non-null.
    QPointer<ui::NoteEditor> first = h.editor;
    h.editor = nullptr;
    h.state->editNote(u"b"_s);
    h.state->newNote();
    h.state->deleteNote(u"b"_s);
    h.state->menuSelected(ui::NotesHomeState::ImportNotes);
    h.state->menuSelected(ui::NotesHomeState::ExportNotes);
    QVERIFY(!h.editor && !h.confirmation && !h.importer && !h.exporter);
    QSignalSpy about(h.state, &NotesHomeState::aboutRequested);
    // About does not depend on canEdit(), so it has to work even while a write is running.
    h.state->menuSelected(ui::NotesHomeState::About);
    QCOMPARE(about.count(), 1);
    h.store->releaseSaves();
    QVERIFY(h.idle());
    QTRY_VERIFY(!first->isOpen());
    QVERIFY(h.state->canEdit());
}

void TestNotesHomeState::concurrentWriteIsRefusedSilently() {
    Home h(documentOf(threeNotes()));
    QVERIFY(h.started());
    h.store->holdSaves();
    h.save(u"a"_s, u"첫째"_s);
    // Waiting until the store holds the first write makes sure that the second one really overlaps
    // it.
    QTRY_COMPARE(h.store->heldSaves(), 1);
    // The second write differs in content and message, so had it been accepted, the message list,
    // the note count or the number of saves would give it away.
    const auto second = testsupport::start(h.state->persist(NoteList(), noteDeleted));
    QVERIFY(testsupport::waitFor(second));
    QCOMPARE(second->value, std::optional<bool>(false));
    h.store->releaseSaves();
    QVERIFY(h.idle());
    QCOMPARE(h.messages, QStringList{noteSaved});
    QCOMPARE(h.state->totalCount(), 3);
    QCOMPARE(h.store->saves(), 1);
}

void TestNotesHomeState::deleteAsksFirst_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("삭제") << u"confirm"_s << true;
    QTest::newRow("취소") << u"cancel"_s << false;
    QTest::newRow("click outside") << u"outside"_s << false;
    QTest::newRow("back") << u"back"_s << false;
}

void TestNotesHomeState::deleteAsksFirst() {
    QFETCH(QString, answer);
    QFETCH(bool, deleted);
    const QString stored = documentOf(threeNotes());
    Home h(stored);
    QVERIFY(h.started());
    h.state->deleteNote(u"b"_s);
    QVERIFY(h.confirmation);
    QCOMPARE(h.confirmation->text(),
             u"\"회의 메모\" 메모를 삭제합니다. JSON으로 내보낸 사본은 유지됩니다."_s);
    // Four ways to answer the question. Only confirm() may delete; closing, going back and letting
    // go of the dialog all count as no.
    if (answer == u"confirm")
        h.confirmation->confirm();
    else if (answer == u"cancel")
        h.confirmation->dismiss();
    else if (answer == u"back")
        QVERIFY(h.confirmation->requestBack());
    else
        h.confirmation->release(); // the view closed by a click outside and let go of it
    // If the answer was no, nothing is running and this returns at once. The zero wait that
    // follows lets queued events run, so a deletion started by mistake has a chance to show.
    QVERIFY(h.idle());
    QTest::qWait(0);
    if (deleted) {
        QTRY_COMPARE(h.messages, QStringList{noteDeleted});
        QCOMPARE(ids(h.state->notes()), (QStringList{u"a"_s, u"c"_s}));
        QCOMPARE(h.store->document(), std::optional<QString>(documentOf(h.state->notes())));
    } else {
        QCOMPARE(h.state->totalCount(), 3);
        QCOMPARE(h.store->saves(), 0);
        QCOMPARE(h.store->document(), std::optional<QString>(stored));
        QVERIFY(h.messages.isEmpty());
    }
}

void TestNotesHomeState::deleteConfirmationNamesUntitledNote() {
    Home h(documentOf(threeNotes()));
    QVERIFY(h.started());
    h.state->deleteNote(u"c"_s);
    QVERIFY(h.confirmation);
    // The empty title is replaced by the placeholder, so the question never quotes an empty name.
    QCOMPARE(h.confirmation->text(),
             u"\"제목 없는 메모\" 메모를 삭제합니다. JSON으로 내보낸 사본은 유지됩니다."_s);
}

void TestNotesHomeState::importCountsEveryPastedNote() {
    Home h(documentOf(threeNotes()));
    QVERIFY(h.started());
    h.state->menuSelected(ui::NotesHomeState::ImportNotes);
    QVERIFY(h.importer);
    // Three notes, every one older than the stored note with its id or new: the message still
    // counts all three, and the merged collection is written.
    h.importer->setText(documentOf({makeNote(u"a"_s, u"옛 제목"_s, 1), makeNote(u"b"_s, u"옛 회의"_s, 2),
                                    makeNote(u"d"_s, u"새 메모"_s, 40)}));
    // The merge keeps the later note for each id: a stays as stored (10 against 1), b likewise (30
    // against 2), and d is appended. The whole import is one write.
    h.importer->importDocument();
    QVERIFY(h.idle());
    QTRY_VERIFY(!h.importer || !h.importer->isOpen());
    QCOMPARE(h.messages, QStringList{u"3개 메모를 확인하여 병합했습니다."_s});
    QCOMPARE(ids(h.state->notes()), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
    QCOMPARE(h.state->notes().first().title(), u"장보기"_s);
    QCOMPARE(h.store->saves(), 1);
}

void TestNotesHomeState::importOverLimitWritesNothing() {
    NoteList many;
    for (int i = 0; i < 600; ++i)
        many.append(makeNote(u"s"_s + QString::number(i), u"저장된"_s, i));
    const QString stored = documentOf(many);
    Home h(stored);
    QVERIFY(h.started());
    h.state->menuSelected(ui::NotesHomeState::ImportNotes);
    NoteList incoming;
    // 600 stored notes and 401 new ones make 1,001, one over the limit. The prefixes s and n keep
    // the ids apart, so merging cannot bring the total down.
    for (int i = 0; i < 401; ++i)
        incoming.append(makeNote(u"n"_s + QString::number(i), u"가져온"_s, i));
    h.importer->setText(documentOf(incoming));
    h.importer->importDocument();
    QTRY_VERIFY(!h.importer->busy());
    // The dialog stays open after the refusal.
    QVERIFY(h.importer->isOpen());
    QCOMPARE(h.messages, QStringList{u"메모는 최대 1,000개까지 저장할 수 있습니다."_s});
    QCOMPARE(h.store->saves(), 0);
    QCOMPARE(h.store->document(), std::optional<QString>(stored));
    QCOMPARE(h.state->totalCount(), 600);
}

void TestNotesHomeState::exportShowsDocumentAndCopies_data() {
    QTest::addColumn<bool>("clipboardWorks");
    QTest::addColumn<QString>("message");
    QTest::newRow("copied") << true << copied;
    QTest::newRow("clipboard refuses") << false << copyFailed;
}

void TestNotesHomeState::exportShowsDocumentAndCopies() {
    QFETCH(bool, clipboardWorks);
    QFETCH(QString, message);
    Home h(documentOf(threeNotes()));
    QVERIFY(h.started());
    h.clipboard->works = clipboardWorks;
    h.state->menuSelected(ui::NotesHomeState::ExportNotes);
    QVERIFY(h.exporter);
    QCOMPARE(h.exporter->document(), documentOf(threeNotes()));
    h.exporter->copy();
    QTRY_COMPARE(h.messages, QStringList{message});
    QVERIFY(h.exporter->isOpen());
    QVERIFY(!h.exporter->busy());
    // A refusing clipboard records nothing. The dialog stays open in both cases, which the failure
    // message relies on: it asks the user to select the text by hand.
    QCOMPARE(h.clipboard->text, clipboardWorks ? h.exporter->document() : QString());
    h.exporter->cancel();
    QVERIFY(!h.exporter->isOpen());
}

void TestNotesHomeState::menuHandlerFollowsCanEdit() {
    Home empty;
    QVERIFY(empty.started());
    // Exporting is allowed with no notes at all, because the menu asks whether editing is possible
    // and not whether there is anything to export. The result is still a complete document.
    empty.state->menuSelected(ui::NotesHomeState::ExportNotes);
    QVERIFY(empty.exporter);
    QCOMPARE(empty.exporter->document(), u"{\"schemaVersion\":1,\"notes\":[]}"_s);
    QSignalSpy about(empty.state, &NotesHomeState::aboutRequested);
    // Values outside the menu, as a stale or mistyped binding would pass them.
    empty.state->menuSelected(static_cast<NotesHomeState::MenuItem>(3));
    empty.state->menuSelected(static_cast<NotesHomeState::MenuItem>(-1));
    QCOMPARE(about.count(), 0);
    empty.state->menuSelected(ui::NotesHomeState::About);
    QCOMPARE(about.count(), 1);
}

// The screen goes away while a write waits: the write still reaches the store, but nothing else
// happens and nothing is touched afterwards.
void TestNotesHomeState::screenGoneDuringWrite() {
    Home h(documentOf(threeNotes()));
    QVERIFY(h.started());
    h.store->holdSaves();
    h.save(u"a"_s, u"사라지기 전"_s);
    // Without this wait the screen could be destroyed before the write had reached the store.
    QTRY_COMPARE(h.store->heldSaves(), 1);
    // From here on h.state points to nothing, so the rest reads only the message list and the
    // store, which Home keeps alive through its own shared pointer.
    h.home.reset();
    h.store->releaseSaves();
    QTRY_COMPARE(h.store->heldSaves(), 0);
    // Gives a late continuation of the write time to run, so that a message sent after the screen
    // has gone would be caught.
    QTest::qWait(10);
    QVERIFY(h.messages.isEmpty());
    const NoteList stored = parseNotesJson(*h.store->document());
    QCOMPARE(stored.first().title(), u"사라지기 전"_s);
}

void TestNotesHomeState::search_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QString>("emptyText");
    const QStringList all{u"b"_s, u"c"_s, u"a"_s};
    QTest::newRow("empty") << QString() << all << QString();
    // U+3000 is the full-width space of East Asian text. It has to be trimmed like an ordinary
    // one, which leaves an empty query that matches everything.
    QTest::newRow("spaces only") << u"   \u3000"_s << all << QString();
    QTest::newRow("spaces around") << u"  회의  "_s << QStringList{u"b"_s} << QString();
    // Spaces are trimmed only at the ends. The title of b has a space between the two words, so
    // the joined form must not match.
    QTest::newRow("inner space matters") << u"회의메모"_s << QStringList() << u"검색 결과가 없습니다."_s;
    QTest::newRow("inner space kept") << u"회의 메모"_s << QStringList{u"b"_s} << QString();
    // This matches the address of a note that only this row adds, so the search covers addresses
    // as well as titles and bodies.
    QTest::newRow("case ignored") << u"HTTPS://EXAMPLE"_s << QStringList{u"x"_s} << QString();
    QTest::newRow("hangul inside a word") << u"목 없"_s << QStringList{u"c"_s} << QString();
    // The body of c contains the first word but not the whole phrase, and a partial match does not
    // count.
    QTest::newRow("no match") << u"없는 말"_s << QStringList() << u"검색 결과가 없습니다."_s;
}

void TestNotesHomeState::search() {
    QFETCH(QString, query);
    QFETCH(QStringList, visible);
    QFETCH(QString, emptyText);
    NoteList notes = threeNotes();
    // Note x is added only for the row that expects it; otherwise the rows that list all notes
    // would have to include it.
    if (visible == QStringList{u"x"_s}) {
        notes.append(makeNote(u"x"_s, u"링크"_s, 5, {}, u"https://example.com/a"_s));
    }
    Home h(documentOf(notes));
    QVERIFY(h.started());
    h.state->setQuery(query);
    // The query is returned as typed; trimming applies only to the search.
    QCOMPARE(h.state->query(), query);
    QCOMPARE(ids(h.state->visibleNotes()->notes()), visible);
    QCOMPARE(h.state->countText(), u"메모 %1개 / 전체 %2개"_s.arg(visible.size()).arg(notes.size()));
    // An empty expected text means that the row leaves emptyText() unchecked, not that it must be
    // empty.
    if (!emptyText.isEmpty()) QCOMPARE(h.state->emptyText(), emptyText);
}

QTEST_GUILESS_MAIN(TestNotesHomeState)
#include "tst_notes_home_state.moc"
