/*
 * Runs a note store against an in-memory preferences system and checks both what the store reports
 * and what the system then holds. The store keeps the whole collection as one JSON text in one
 * entry. Cases plant values, failures or held writes in the system, then start a save or load and
 * wait for it before looking at its error or value. Loads are expected to read the system afresh,
 * while saves also pass through a shared in-process copy, so several cases check the two
 * separately.
 */
#include "memory_system_preferences.h"
#include "note_comparison.h"
#include "task_runner.h"

#include "note_fixtures.h"
#include "notes/notes.h"
#include "storage/preferences.h"
#include "storage/preferences_note_store.h"

#include <QTest>

using namespace Qt::StringLiterals;

using fixtures::otherNotes;
using fixtures::twoNotes;
using storage::Preferences;
using storage::PreferencesNoteStore;
using testsupport::describe;
using testsupport::firstDifference;
using testsupport::MemorySystemPreferences;
using testsupport::start;
using testsupport::storageError;
using testsupport::useMemoryStore;
using testsupport::validationError;
using testsupport::waitFor;

namespace {

// The system knows the entry by prefix plus key, whereas Preferences::getString further down takes
// the key alone.
const QString entryName =
    QString::fromUtf16(storage::preferencesNamePrefix) + QString::fromUtf16(storage::notesPreferenceKey);

} // namespace

class TestPreferencesNoteStore : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<MemorySystemPreferences> m_system;
    // Qt Test runs every case and data row on one object, so this store lives on while init()
    // replaces m_system before each of them.
    PreferencesNoteStore m_store;

    // False covers both a timeout and an error. Cases that expect a particular error call start()
    // themselves to keep the completion.
    bool saveNow(const notes::NoteList &notes) {
        const auto save = start(m_store.save(notes));
        return waitFor(save) && !save->error;
    }

    // Loads and returns the notes, or fails the test when the load fails.
    std::optional<notes::NoteList> loadNow() {
        const auto load = start(m_store.load());
        // The wait comes first because error and value are settled only on completion. An empty
        // result fails nothing by itself: the caller's QVERIFY does, and must precede any
        // dereference.
        if (!waitFor(load) || load->error) return std::nullopt;
        return *load->value;
    }

private slots:
    void init() { m_system = useMemoryStore(); }

    // Runs even when a check has left the case early, so reads or writes still held are let go
    // before the next case.
    void cleanup() {
        m_system->releaseReads();
        m_system->releaseWrites();
    }

    void loadWithoutEntryGivesNoNotes() {
        const auto notes = loadNow();
        QVERIFY(notes);
        QVERIFY(notes->isEmpty());
        // Loading a missing entry must not create it.
        QCOMPARE(m_system->writeCount(), 0);
    }

    void saveThenLoad_data() {
        QTest::addColumn<notes::NoteList>("notes");
        QTest::newRow("empty collection") << notes::NoteList();
        QTest::newRow("two notes, in their order") << twoNotes();
        // 0xD800 followed by "x" is half a surrogate pair, which UTF-8 cannot represent, so a
        // lossy conversion on the way would change the body.
        QTest::newRow("lone surrogate in a body")
            << notes::NoteList{fixtures::makeNote(u"s"_s, u"t"_s, 0, QString(QChar(0xD800)) + u"x"_s)};
    }

    void saveThenLoad() {
        QFETCH(notes::NoteList, notes);
        QVERIFY(saveNow(notes));
        // Looking at the raw entry catches a save and a load that are wrong in matching ways,
        // which the round trip alone would miss.
        QCOMPARE(m_system->stored(entryName), QVariant(notes::exportNotesJson(notes)));

        const auto loaded = loadNow();
        QVERIFY(loaded);
        // An empty string means no difference; otherwise the failure message shows where the lists
        // part.
        QCOMPARE(firstDifference(notes, *loaded), QString());
    }

    void loadRefusesStoredValue_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("error");

        QTest::newRow("empty text") << QVariant(QString(u""_s))
                                    << validationError(notes::messages::invalidJson);
        QTest::newRow("not JSON") << QVariant(u"{\"schemaVersion\":1,"_s)
                                  << validationError(notes::messages::invalidJson);
        QTest::newRow("schema version 2") << QVariant(u"{\"schemaVersion\":2,\"notes\":[]}"_s)
                                          << validationError(notes::messages::wrongRoot);
        QTest::newRow("damaged note") << QVariant(u"{\"schemaVersion\":1,\"notes\":[{\"id\":\"a\"}]}"_s)
                                      << validationError(notes::messages::noteShape);
        QTest::newRow("number") << QVariant(1) << storageError(storage::valueNotStringMessage);
        // Joined with a comma, the two strings would form a valid empty document,
        // {"schemaVersion":1,"notes":[]}. The list must still be refused for its type.
        QTest::newRow("list of strings")
            << QVariant(QStringList{u"{\"schemaVersion\":1"_s, u"\"notes\":[]}"_s})
            << storageError(storage::valueNotStringMessage);
    }

    void loadRefusesStoredValue() {
        QFETCH(QVariant, stored);
        QFETCH(QString, error);
        // put() does not add to writeCount(), so the zero expected below counts the store's writes
        // alone.
        m_system->put(entryName, stored);

        const auto load = start(m_store.load());
        QVERIFY(waitFor(load));
        QCOMPARE(describe(load->error), error);
        // Nothing is repaired, rewritten or deleted.
        QCOMPARE(m_system->writeCount(), 0);
        QCOMPARE(m_system->stored(entryName), stored);
    }

    void loadReadsTheSystemAgain() {
        QVERIFY(saveNow(twoNotes()));
        // Changed behind the in-process copy, as by another process or a hand edit.
        m_system->put(entryName, notes::exportNotesJson(otherNotes()));
        const auto loaded = loadNow();
        QVERIFY(loaded);
        QCOMPARE(firstDifference(otherNotes(), *loaded), QString());
    }

    void loadFailsWhenTheSystemCannotBeRead_data() {
        QTest::addColumn<bool>("instanceExists");
        QTest::newRow("first read fails") << false;
        QTest::newRow("reload fails") << true;
    }

    void loadFailsWhenTheSystemCannotBeRead() {
        QFETCH(bool, instanceExists);
        // Saving first creates the shared copy, so the failure strikes a reload instead of the
        // first read. The error expected is the same, so a load may not fall back on the copy.
        if (instanceExists) QVERIFY(saveNow(twoNotes()));
        m_system->setReadFailure(u"unreadable"_s);
        const auto load = start(m_store.load());
        QVERIFY(waitFor(load));
        QCOMPARE(describe(load->error), u"StorageError: unreadable"_s);
    }

    void saveRefusesInvalidCollectionBeforeTouchingTheStore_data() {
        QTest::addColumn<notes::NoteList>("notes");
        QTest::addColumn<QString>("error");

        notes::NoteList tooMany;
        // The inclusive bound gives one note more than maxNoteCount, and the ids all differ, so
        // only the count rule is broken.
        for (int i = 0; i <= notes::maxNoteCount; ++i)
            tooMany.append(fixtures::makeNote(QString::number(i), u"t"_s));
        QTest::newRow("duplicate ids")
            << notes::NoteList{fixtures::makeNote(u"a"_s, u"1"_s), fixtures::makeNote(u"a"_s, u"2"_s)}
            << validationError(notes::messages::duplicateId);
        QTest::newRow("1,001 notes") << tooMany << validationError(notes::messages::tooManyNotes);
    }

    void saveRefusesInvalidCollectionBeforeTouchingTheStore() {
        QFETCH(notes::NoteList, notes);
        QFETCH(QString, error);
        const QString previous = notes::exportNotesJson(twoNotes());
        m_system->put(entryName, previous);
        // A store that cannot even be read shows that the encoding came first.
        m_system->setReadFailure(u"unreadable"_s);

        const auto save = start(m_store.save(notes));
        QVERIFY(waitFor(save));
        QCOMPARE(describe(save->error), error);
        QCOMPARE(m_system->readCount(), 0);
        QCOMPARE(m_system->writeCount(), 0);

        // loadNow() reads the system, so the failure must be lifted before it can show that the
        // earlier document survived.
        m_system->setReadFailure(std::nullopt);
        const auto loaded = loadNow();
        QVERIFY(loaded);
        QCOMPARE(firstDifference(twoNotes(), *loaded), QString());
    }

    void saveRefusesInvalidCollectionWithoutChangingTheCopy() {
        QVERIFY(saveNow(twoNotes()));
        const auto save =
            start(m_store.save({fixtures::makeNote(u"a"_s, u"1"_s), fixtures::makeNote(u"a"_s, u"2"_s)}));
        QVERIFY(waitFor(save));
        QCOMPARE(describe(save->error), validationError(notes::messages::duplicateId));

        // Asks the shared copy directly, since a load would reread the system and hide a copy the
        // refused save had changed.
        const auto preferences = start(Preferences::shared());
        QVERIFY(waitFor(preferences));
        QCOMPARE((*preferences->value)->getString(QString::fromUtf16(storage::notesPreferenceKey)),
                 notes::exportNotesJson(twoNotes()));
    }

    void failedWriteKeepsThePreviousDocument_data() {
        QTest::addColumn<bool>("decline");
        QTest::addColumn<QString>("error");
        QTest::newRow("declined") << true << storageError(storage::saveRefusedMessage);
        QTest::newRow("failed") << false << u"StorageError: disk full"_s;
    }

    void failedWriteKeepsThePreviousDocument() {
        QFETCH(bool, decline);
        QFETCH(QString, error);
        QVERIFY(saveNow(twoNotes()));
        // Set after the first save, which has to succeed. One row has the system decline the
        // write, the other makes it fail with its own text, which the error must carry.
        m_system->setDeclineWrites(decline);
        if (!decline) m_system->setWriteFailure(u"disk full"_s);

        const auto save = start(m_store.save(otherNotes()));
        QVERIFY(waitFor(save));
        QCOMPARE(describe(save->error), error);

        // The in-process copy took the refused document, but loading reads the system again.
        const auto loaded = loadNow();
        QVERIFY(loaded);
        QCOMPARE(firstDifference(twoNotes(), *loaded), QString());
    }

    void saveCompletesOnlyWhenTheSystemHasStored() {
        m_system->holdWrites();
        const auto save = start(m_store.save(twoNotes()));
        // Waits until the write has reached the system and is held there. Checked any earlier, an
        // unfinished save would prove nothing.
        QTRY_COMPARE(m_system->heldWrites(), 1);
        QVERIFY(!save->done);
        QCOMPARE(m_system->stored(entryName), std::nullopt);

        m_system->releaseWrites();
        QVERIFY(waitFor(save));
        QCOMPARE(describe(save->error), u"none"_s);
        QCOMPARE(m_system->stored(entryName), QVariant(notes::exportNotesJson(twoNotes())));
    }
};

QTEST_GUILESS_MAIN(TestPreferencesNoteStore)
#include "tst_preferences_note_store.moc"
