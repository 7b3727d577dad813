/*
 * Checks that the fake note store answers only once the event loop runs, fails exactly the call it
 * was told to fail, and keeps a held call waiting until it is released. A test starts a call with
 * start(), looks at the completion before the loop has turned, then waits for it and compares the
 * error's name, the stored text and the call counters. Plain loads and saves are table-driven,
 * while the held calls and the deleted caller are written out step by step. Each test function
 * builds its own store, so nothing carries over between rows.
 */
#include "fake_note_store.h"
#include "note_comparison.h"
#include "task_runner.h"

#include "note_fixtures.h"
#include "notes/notes.h"

#include <QPointer>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

using fixtures::otherNotes;
using fixtures::twoNotes;
using testsupport::describe;
using testsupport::FakeNoteStore;
using testsupport::firstDifference;
using testsupport::start;
using testsupport::validationError;
using testsupport::waitFor;

namespace {

// The tables carry a failure as an int so that this value can mean that none is set; the tests
// cast to Failure only after comparing with it.
constexpr int noFailure = -1;

// A failing load carries this same text as a failing save, so both tables use it.
const QString refusedWrite = u"StorageError: 메모 저장에 실패했습니다."_s;

// The titles differ but the id repeats, so it is the collection as a whole that cannot be encoded.
notes::NoteList duplicateIds() {
    return {fixtures::makeNote(u"a"_s, u"1"_s), fixtures::makeNote(u"a"_s, u"2"_s)};
}

// Forty notes of 20,000 syllables: about 2.4 MB of UTF-8, every note within its own limits.
notes::NoteList overTwoMebibytes() {
    // One syllable takes 3 bytes in UTF-8, so 40 x 20,000 x 3 = 2,400,000 bytes, above the
    // 2,097,152 of 2 MiB. In QString code units it is only 800,000, so a limit that counted those
    // would let it through.
    notes::NoteList notes;
    // The index serves as the id too, so that the size is what gets refused and not a repeated id.
    for (int i = 0; i < 40; ++i)
        notes.append(fixtures::makeNote(QString::number(i), u"긴 메모"_s, i, QString(20000, u'가')));
    return notes;
}

// The message a failure carries, for the failures that are no StorageError.
QString whatOf(const std::exception_ptr &error) {
    // Rethrowing is how the exception behind the pointer is reached. The pointer must not be null:
    // callers compare describe() first, which ends the test when there was no error.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

// Saves through the store and checks the answer after the wait, the way the home screen does; the
// sanitizer build shows whether the late answer touches the deleted caller.
class Caller : public QObject {
public:
    // The store is borrowed and has to outlive the call to save().
    explicit Caller(FakeNoteStore *store)
        : m_store(store) {}

    // Records, once the save has answered, whether the caller was still there to take the answer.
    QCoro::Task<> save(notes::NoteList notes, std::shared_ptr<std::optional<bool>> callerAlive) {
        // The guard and both parameters live in the coroutine's frame, which outlasts the object.
        // After the wait nothing may be read through `this`, since the caller can be gone by then.
        QPointer<Caller> self(this);
        // Named before the wait: g++ 12 frees a temporary inside a co_await expression too early.
        auto saving = m_store->save(std::move(notes));
        co_await saving;
        *callerAlive = !self.isNull();
    }

private:
    FakeNoteStore *m_store;
};

} // namespace

class TestFakeNoteStore : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs load() once for each row of load_data(), and save() likewise with save_data().
    void load_data();
    void load();
    void save_data();
    void save();
    void heldSaveCompletesOnlyAfterRelease();
    void heldCallsReleaseOneAtATime();
    void heldLoadReadsWhatIsStoredAtRelease();
    void callerDeletedWhileHeld();
};

// A missing document means that setDocument() is never called. In rows with a set failure,
// `expected` is what the retry returns; in rows with a validation error it is not compared.
void TestFakeNoteStore::load_data() {
    QTest::addColumn<std::optional<QString>>("document");
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("error");
    QTest::addColumn<notes::NoteList>("expected");

    const std::optional<QString> none;
    const QString stored = notes::exportNotesJson(twoNotes());
    QTest::newRow("no document") << none << noFailure << u"none"_s << notes::NoteList();
    QTest::newRow("valid document") << std::optional(stored) << noFailure << u"none"_s << twoNotes();
    QTest::newRow("empty collection")
        << std::optional(notes::exportNotesJson({})) << noFailure << u"none"_s << notes::NoteList();
    // Without its last three characters the text no longer closes its JSON, so parsing itself
    // fails.
    QTest::newRow("damaged document") << std::optional(stored.chopped(3)) << noFailure
                                      << validationError(notes::messages::invalidJson) << notes::NoteList();
    // This is well-formed JSON, but its root is an array, so it gets past the parser and is
    // refused for its shape.
    QTest::newRow("document of another shape")
        << std::optional(u"[]"_s) << noFailure << validationError(notes::messages::wrongRoot)
        << notes::NoteList();
    QTest::newRow("storage failure") << std::optional(stored) << int(FakeNoteStore::Failure::Storage)
                                     << refusedWrite << twoNotes();
    QTest::newRow("unexpected failure")
        << std::optional(stored) << int(FakeNoteStore::Failure::Unexpected) << u"unexpected"_s << twoNotes();
}

// After a load, failed or not, the next load shows what the document holds.
void TestFakeNoteStore::load() {
    QFETCH(std::optional<QString>, document);
    QFETCH(int, failure);
    QFETCH(QString, error);
    QFETCH(notes::NoteList, expected);
    FakeNoteStore store;
    if (document) store.setDocument(*document);
    // The failure has to be set before the call that it is meant for.
    if (failure != noFailure) store.failLoads(FakeNoteStore::Failure(failure));

    const auto load = start(store.load());
    // start() runs the call up to its first suspension. Still not being done here shows that the
    // answer comes through the event loop, so callers cannot come to rely on an immediate one.
    QVERIFY(!load->done);
    QVERIFY(waitFor(load));

    QCOMPARE(describe(load->error), error);
    // describe() gives every foreign exception the same name, so the message is what shows that
    // this is the one the store was told to throw.
    if (failure == int(FakeNoteStore::Failure::Unexpected))
        QCOMPARE(whatOf(load->error), QString::fromLatin1(FakeNoteStore::unexpectedFailure));
    // A completion with an error has no value, so it must not be dereferenced then.
    if (!load->error) QCOMPARE(firstDifference(expected, *load->value), QString());
    // Loading leaves the text alone, even a damaged one, and a failed load still counts as a call.
    QCOMPARE(store.document(), document);
    QCOMPARE(store.loads(), 1);
    QCOMPARE(store.saves(), 0);

    // Only a set failure goes away by itself; a damaged document would fail the second load as
    // well.
    if (failure != noFailure) {
        const auto retry = start(store.load());
        QVERIFY(waitFor(retry));
        QCOMPARE(describe(retry->error), u"none"_s);
        QCOMPARE(firstDifference(expected, *retry->value), QString());
    }
}

void TestFakeNoteStore::save_data() {
    QTest::addColumn<std::optional<QString>>("previous");
    QTest::addColumn<notes::NoteList>("notes");
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("error");

    const std::optional<QString> none;
    const std::optional<QString> small = notes::exportNotesJson(otherNotes());
    QTest::newRow("first collection") << none << twoNotes() << noFailure << u"none"_s;
    QTest::newRow("replaces the document") << small << twoNotes() << noFailure << u"none"_s;
    QTest::newRow("empty collection") << small << notes::NoteList() << noFailure << u"none"_s;
    // A document is already there, so this row also shows that a refused save does not clear it.
    QTest::newRow("over 2 MiB") << std::optional(fixtures::koreanDocument()) << overTwoMebibytes()
                                << noFailure << validationError(notes::messages::documentTooLarge);
    // With nothing stored, the document must stay absent rather than become an empty text.
    QTest::newRow("duplicate ids with nothing stored")
        << none << duplicateIds() << noFailure << validationError(notes::messages::duplicateId);
    QTest::newRow("refused write") << small << twoNotes() << int(FakeNoteStore::Failure::Storage)
                                   << refusedWrite;
    QTest::newRow("unexpected failure")
        << small << twoNotes() << int(FakeNoteStore::Failure::Unexpected) << u"unexpected"_s;
    // Two reasons to fail meet here. The notes are encoded first, so the repeated id is reported
    // and not the storage failure.
    QTest::newRow("encoding refuses before a pending failure")
        << small << duplicateIds() << int(FakeNoteStore::Failure::Storage)
        << validationError(notes::messages::duplicateId);
}

// A save that fails leaves the document as it was, byte for byte; one that succeeds loads back.
void TestFakeNoteStore::save() {
    QFETCH(std::optional<QString>, previous);
    QFETCH(notes::NoteList, notes);
    QFETCH(int, failure);
    QFETCH(QString, error);
    FakeNoteStore store;
    if (previous) store.setDocument(*previous);
    if (failure != noFailure) store.failSaves(FakeNoteStore::Failure(failure));

    const auto save = start(store.save(notes));
    QVERIFY(!save->done);
    QVERIFY(waitFor(save));

    QCOMPARE(describe(save->error), error);
    if (failure == int(FakeNoteStore::Failure::Unexpected))
        QCOMPARE(whatOf(save->error), QString::fromLatin1(FakeNoteStore::unexpectedFailure));
    // Checked before the retry below, which would raise the count; a refused save counts too.
    QCOMPARE(store.saves(), 1);
    if (save->error) {
        QCOMPARE(store.document(), previous);
        // A failure is for one save, even one that the encoding refused first.
        notes = otherNotes();
        // Duplicate or oversized notes would be refused again, so the retry saves another
        // collection. As `notes` now holds it, the checks after this block serve both the failed
        // and the successful rows.
        const auto retry = start(store.save(notes));
        QVERIFY(waitFor(retry));
        QCOMPARE(describe(retry->error), u"none"_s);
    }
    QCOMPARE(store.document(), std::optional(notes::exportNotesJson(notes)));
    const auto load = start(store.load());
    QVERIFY(waitFor(load));
    QCOMPARE(describe(load->error), u"none"_s);
    QCOMPARE(firstDifference(notes, *load->value), QString());
}

void TestFakeNoteStore::heldSaveCompletesOnlyAfterRelease() {
    FakeNoteStore store;
    const QString previous = notes::exportNotesJson(otherNotes());
    store.setDocument(previous);
    store.holdSaves();

    // The call reaches its hold inside start(), so the count can be checked without turning the
    // event loop.
    const auto save = start(store.save(twoNotes()));
    QCOMPARE(store.heldSaves(), 1);
    // A load nobody holds answers meanwhile, so the event loop has turned while the save waited.
    const auto load = start(store.load());
    QVERIFY(waitFor(load));
    QVERIFY(!save->done);
    // The old text is still there: a held save writes when it is released, not when it is called.
    QCOMPARE(store.document(), std::optional(previous));
    QCOMPARE(store.heldLoads(), 0);

    store.releaseSaves();
    // The count drops at once, while the completion still has to be waited for.
    QCOMPARE(store.heldSaves(), 0);
    QVERIFY(waitFor(save));
    QCOMPARE(describe(save->error), u"none"_s);
    QCOMPARE(store.document(), std::optional(notes::exportNotesJson(twoNotes())));
}

void TestFakeNoteStore::heldCallsReleaseOneAtATime() {
    FakeNoteStore store;
    store.holdSaves();
    const auto first = start(store.save(twoNotes()));
    const auto second = start(store.save(otherNotes()));
    // saves() counts calls as they are made, heldSaves() those still waiting.
    QCOMPARE(store.saves(), 2);
    QCOMPARE(store.heldSaves(), 2);

    // Calls are released in the order they were made, so the first collection is written now.
    store.releaseNextSave();
    QCOMPARE(store.heldSaves(), 1);
    QVERIFY(waitFor(first));
    // This load turns the event loop again, which gives the second save the chance to finish too
    // early if it were not held.
    const auto load = start(store.load());
    QVERIFY(waitFor(load));
    QVERIFY(!second->done);
    QCOMPARE(store.document(), std::optional(notes::exportNotesJson(twoNotes())));

    store.releaseNextSave();
    QVERIFY(waitFor(second));
    QCOMPARE(describe(second->error), u"none"_s);
    QCOMPARE(store.document(), std::optional(notes::exportNotesJson(otherNotes())));
    QCOMPARE(store.heldSaves(), 0);
}

void TestFakeNoteStore::heldLoadReadsWhatIsStoredAtRelease() {
    FakeNoteStore store;
    store.holdLoads();
    // Set once for two loads: the first takes the failure and the second reads normally.
    store.failLoads(FakeNoteStore::Failure::Storage);
    const auto failing = start(store.load());
    const auto reading = start(store.load());
    QCOMPARE(store.heldLoads(), 2);
    // Holding later loads no more keeps these two waiting.
    store.holdLoads(false);
    // Nothing was stored when the loads were called. The second one returning these notes shows
    // that it reads at release.
    const auto save = start(store.save(twoNotes()));
    QVERIFY(waitFor(save));
    QVERIFY(!failing->done);
    QVERIFY(!reading->done);

    store.releaseLoads();
    QVERIFY(waitFor(failing));
    QVERIFY(waitFor(reading));
    QCOMPARE(describe(failing->error), refusedWrite);
    QCOMPARE(describe(reading->error), u"none"_s);
    QCOMPARE(firstDifference(twoNotes(), *reading->value), QString());
}

void TestFakeNoteStore::callerDeletedWhileHeld() {
    FakeNoteStore store;
    store.holdSaves();
    auto caller = std::make_unique<Caller>(&store);
    // Empty until the save has answered; the inner value then tells whether the caller was alive.
    const auto callerAlive = std::make_shared<std::optional<bool>>();
    // The returned task is dropped on purpose: a QCoro task starts at once and its coroutine runs
    // on without the task object.
    caller->save(twoNotes(), callerAlive);
    QCOMPARE(store.heldSaves(), 1);

    // The caller goes while its coroutine is suspended in the held save, so the release resumes
    // code whose object no longer exists.
    caller.reset();
    store.releaseSaves();

    QTRY_VERIFY(callerAlive->has_value());
    QCOMPARE(**callerAlive, false);
    // The notes are stored even though nobody is left to take the answer.
    QCOMPARE(store.document(), std::optional(notes::exportNotesJson(twoNotes())));
}

// No window is involved; the core application's event loop is enough for the waits.
QTEST_GUILESS_MAIN(TestFakeNoteStore)
#include "tst_fake_note_store.moc"
