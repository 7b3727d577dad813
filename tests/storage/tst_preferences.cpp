/*
 * Checks storage::Preferences against an in-memory system store whose reads and writes a test can
 * hold, fail, decline and count. Each test seeds the store, starts an asynchronous call through
 * start(), steers the store while the call is pending, then waits and compares three things: the
 * call's result, the store's content and the in-process copy behind getString(). Seeding and
 * failure settings must come before the read they are meant to affect, because getString() answers
 * from the copy and does not see later changes in the store.
 */
#include "memory_system_preferences.h"
#include "task_runner.h"

#include "storage/preferences.h"
#include "storage/storage_error.h"
#include "storage/worker.h"

#include <QTest>

#include <atomic>

using namespace Qt::StringLiterals;

using storage::Preferences;
using testsupport::describe;
using testsupport::MemorySystemPreferences;
using testsupport::start;
using testsupport::storageError;
using testsupport::useMemoryStore;
using testsupport::waitFor;

namespace {

// The store holds entries under the prefixed name, while Preferences takes the bare key. Tests
// therefore use prefixed() when they talk to m_system and the plain key when they talk to
// Preferences; mixing the two up would look like an absent entry.
QString prefixed(const QString &key) {
    return QString::fromUtf16(storage::preferencesNamePrefix) + key;
}

} // namespace

// Qt Test runs the private slots as tests, apart from init(), cleanup() and the _data functions. A
// _data function feeds its rows to the slot of the same name, and init() and cleanup() run around
// every single row.
class TestPreferences : public QObject {
    Q_OBJECT

private:
    // Replaced by init() before every test or row, so held operations and failure settings belong
    // to one run only.
    std::shared_ptr<MemorySystemPreferences> m_system;

    // The shared instance, or null when obtaining it failed.
    std::shared_ptr<Preferences> sharedInstance() {
        // In a fresh test this call performs the first read, so entries the copy should contain
        // must be put in the store beforehand. A caller has to check for null before using the
        // result.
        const auto shared = start(Preferences::shared());
        if (!waitFor(shared) || shared->error) return nullptr;
        return *shared->value;
    }

private slots:
    // Tests rely on no instance being left over from the previous run: the first shared() call has
    // to read the store again, or the read counts below would be off.
    void init() { m_system = useMemoryStore(); }

    // Also runs after a check has failed and returned early from a test, so a read or write still
    // held at that point is let go before the next test starts.
    void cleanup() {
        m_system->releaseReads();
        m_system->releaseWrites();
    }

    void callersDuringTheFirstReadShareIt() {
        m_system->put(prefixed(u"a"_s), u"1"_s);
        m_system->put(u"elsewhere/a"_s, u"2"_s);

        // Holding the read keeps the first call pending, which guarantees that the second call
        // arrives during the read and not after it.
        m_system->holdReads();
        const auto first = start(Preferences::shared());
        QTRY_COMPARE(m_system->heldReads(), 1);
        const auto second = start(Preferences::shared());
        m_system->releaseReads();
        QVERIFY(waitFor(first) && waitFor(second));
        QCOMPARE(describe(first->error), u"none"_s);
        QCOMPARE(describe(second->error), u"none"_s);
        // Compares the raw pointers: both callers must get the same object, not two equal copies.
        QCOMPARE(first->value->get(), second->value->get());
        QCOMPARE(m_system->readCount(), 1);

        QCOMPARE((*first->value)->getString(u"a"_s), u"1"_s);
        // The entry is in the store, but without the prefix, so it must not be visible through
        // Preferences even when asked for by its full name.
        QCOMPARE((*first->value)->getString(u"elsewhere/a"_s), std::nullopt);

        // Later calls get the same instance without reading again.
        QCOMPARE(sharedInstance().get(), first->value->get());
        QCOMPARE(m_system->readCount(), 1);
    }

    // Two callers wait on one read that fails, and both receive its error. The failure must not be
    // remembered: once the store is readable again, the next shared() reads a second time and
    // succeeds, taking the count from 1 to 2.
    void failedFirstReadFailsEveryWaiterAndIsRetried() {
        m_system->setReadFailure(u"unreadable"_s);
        m_system->holdReads();
        const auto first = start(Preferences::shared());
        QTRY_COMPARE(m_system->heldReads(), 1);
        const auto second = start(Preferences::shared());
        m_system->releaseReads();
        QVERIFY(waitFor(first) && waitFor(second));
        QCOMPARE(describe(first->error), u"StorageError: unreadable"_s);
        QCOMPARE(describe(second->error), u"StorageError: unreadable"_s);
        QCOMPARE(m_system->readCount(), 1);

        m_system->setReadFailure(std::nullopt);
        m_system->put(prefixed(u"a"_s), u"1"_s);
        const auto preferences = sharedInstance();
        QVERIFY(preferences);
        QCOMPARE(m_system->readCount(), 2);
        QCOMPARE(preferences->getString(u"a"_s), u"1"_s);
    }

    void sharedInstanceNeedsAnInstalledBackend() {
        // Drops the backend that init() installed, so shared() has to report an error through its
        // result.
        Preferences::resetForTesting();
        const auto shared = start(Preferences::shared());
        QVERIFY(waitFor(shared));
        QCOMPARE(describe(shared->error), storageError(storage::backendMissingMessage));
    }

    // The reload inside freshString() replaces the whole in-process copy, not only the key it was
    // asked for; a failed read leaves every entry as it was.
    void freshStringReloadsTheWholeCopy_data() {
        QTest::addColumn<bool>("readFails");
        QTest::newRow("read succeeds: copy replaced") << false;
        QTest::newRow("read fails: copy kept") << true;
    }

    void freshStringReloadsTheWholeCopy() {
        QFETCH(bool, readFails);
        // The entries cover the possible differences between copy and store: one unchanged, one
        // changed, one removed and, further down, one added. All but the added one must be stored
        // before sharedInstance() so that the copy starts with the old values.
        m_system->put(prefixed(u"asked"_s), u"old"_s);
        m_system->put(prefixed(u"kept"_s), u"old"_s);
        m_system->put(prefixed(u"dropped"_s), u"old"_s);
        const auto preferences = sharedInstance();
        QVERIFY(preferences);

        m_system->put(prefixed(u"kept"_s), u"new"_s);
        m_system->remove(prefixed(u"dropped"_s));
        m_system->put(prefixed(u"added"_s), u"new"_s);
        // Set only now, since an earlier failure would already break sharedInstance() above.
        if (readFails) m_system->setReadFailure(u"unreadable"_s);
        const auto fresh =
            start(Preferences::freshString(u"asked"_s, [](const QString &text) { return text; }));
        QVERIFY(waitFor(fresh));

        if (readFails) {
            QCOMPARE(describe(fresh->error), u"StorageError: unreadable"_s);
            QCOMPARE(preferences->getString(u"kept"_s), u"old"_s);
            QCOMPARE(preferences->getString(u"dropped"_s), u"old"_s);
            QCOMPARE(preferences->getString(u"added"_s), std::nullopt);
        } else {
            QCOMPARE(describe(fresh->error), u"none"_s);
            // The value is an optional inside an optional: the outer one is empty when the call
            // produced no result, the inner one when the key is absent. value_or() folds both into
            // nullopt, so the error is compared first to tell them apart.
            QCOMPARE(fresh->value.value_or(std::nullopt), u"old"_s);
            QCOMPARE(preferences->getString(u"kept"_s), u"new"_s);
            QCOMPARE(preferences->getString(u"dropped"_s), std::nullopt);
            QCOMPARE(preferences->getString(u"added"_s), u"new"_s);
        }
    }

    // freshString() answers as shared(), a reload and getString() one after the other would, with
    // the string found prepared; `prepare` runs only for a string, and its own error comes last.
    void freshString_data() {
        // With obtainedBefore set, the copy already holds "old" when freshString() is called, so
        // its reload is what gets tested; otherwise the call also has to do the first read.
        // copyAfter is compared only in the former case.
        QTest::addColumn<bool>("obtainedBefore");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("readFails");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("prepared");
        QTest::addColumn<std::optional<QString>>("copyAfter");

        const QString none = u"none"_s;
        const QString typeError = storageError(storage::valueNotStringMessage);
        const QString unreadable = u"StorageError: unreadable"_s;
        // An invalid QVariant stands for a key that is not in the store.
        const QVariant absent;
        const std::optional<QString> nothing;
        QTest::newRow("first read: string") << false << QVariant(u"메모"_s) << false
                                            << std::optional(u"prepared 메모"_s) << none << 1 << nothing;
        // Distinguishes an empty string from an absent key: prepare runs once and yields "prepared
        // " with its trailing space, whereas the absent row expects no value and no run.
        QTest::newRow("first read: empty string is a value")
            << false << QVariant(QString(u""_s)) << false << std::optional(u"prepared "_s) << none << 1
            << nothing;
        QTest::newRow("first read: absent") << false << absent << false << nothing << none << 0 << nothing;
        QTest::newRow("first read: number")
            << false << QVariant(1.5) << false << nothing << typeError << 0 << nothing;
        QTest::newRow("first read: prepare fails") << false << QVariant(u"refuse"_s) << false << nothing
                                                   << u"StorageError: refused"_s << 1 << nothing;
        QTest::newRow("first read fails")
            << false << QVariant(u"메모"_s) << true << nothing << unreadable << -1 << nothing;
        // Traced: the copy starts with "old", the store is changed to "new", and the reload hands
        // "new" to prepare. The caller gets "prepared new" while the copy keeps the unprepared
        // "new".
        QTest::newRow("reload: changed")
            << true << QVariant(u"new"_s) << false << std::optional(u"prepared new"_s) << none << 1
            << std::optional(u"new"_s);
        QTest::newRow("reload: removed") << true << absent << false << nothing << none << 0 << nothing;
        QTest::newRow("reload fails: copy kept")
            << true << QVariant(u"new"_s) << true << nothing << unreadable << -1 << std::optional(u"old"_s);
    }

    void freshString() {
        QFETCH(bool, obtainedBefore);
        QFETCH(QVariant, stored);
        QFETCH(bool, readFails);
        QFETCH(std::optional<QString>, expected);
        QFETCH(QString, error);
        QFETCH(int, prepared);
        QFETCH(std::optional<QString>, copyAfter);
        const QString name = prefixed(u"key"_s);
        std::shared_ptr<Preferences> before;
        // The instance must be obtained while the store still holds "old" and reads still succeed;
        // the row's own value and failure are applied afterwards.
        if (obtainedBefore) {
            m_system->put(name, u"old"_s);
            before = sharedInstance();
            QVERIFY(before);
        }
        if (stored.isValid())
            m_system->put(name, stored);
        else
            m_system->remove(name);
        if (readFails) m_system->setReadFailure(u"unreadable"_s);

        // Counted on the worker; a read that fails may still have prepared behind it (-1: not asked).
        auto preparations = std::make_shared<std::atomic_int>(0);
        // The counter is captured as a shared pointer by value because the lambda runs on the
        // worker and may outlive this function when a check returns early.
        const auto fresh = start(Preferences::freshString(u"key"_s, [preparations](const QString &text) {
            ++*preparations;
            if (text == u"refuse"_s) throw storage::StorageError(u"refused"_s);
            return u"prepared "_s + text;
        }));
        QVERIFY(waitFor(fresh));
        QCOMPARE(describe(fresh->error), error);
        QCOMPARE(fresh->value.value_or(std::nullopt), expected);
        if (prepared >= 0) QCOMPARE(preparations->load(), prepared);
        if (before) QCOMPARE(before->getString(u"key"_s), copyAfter);
    }

    // At start-up the UI thread is busy making the window: the first read, the reload and the
    // preparation must all run on the worker without waiting for it in between.
    void freshStringNeedsNoUiTurnBetweenItsSteps() {
        m_system->put(prefixed(u"key"_s), u"메모"_s);
        auto prepared = std::make_shared<std::atomic_bool>(false);
        // Held, so that this thread is certainly waiting for the first read when it ends.
        m_system->holdReads();
        const auto fresh = start(Preferences::freshString(u"key"_s, [prepared](const QString &text) {
            *prepared = true;
            return text;
        }));
        // Handles events until the read has reached the store. From here to the end of
        // waitForDone() no event is handled, which is what makes the test meaningful.
        QTRY_COMPARE(m_system->heldReads(), 1);
        QVERIFY(!fresh->done);
        m_system->releaseReads();
        // Blocks this thread without handling a single event.
        QVERIFY(storage::detail::workerPool()->waitForDone(20000));
        // One first read plus one reload: freshString() reads again even when the first read has
        // only just finished.
        QCOMPARE(m_system->readCount(), 2);
        QVERIFY(*prepared);
        // The worker has finished, but the result is delivered through this thread's event loop,
        // which has not run since. The waitFor() below lets it run.
        QVERIFY(!fresh->done);
        QVERIFY(waitFor(fresh));
        QCOMPARE(describe(fresh->error), u"none"_s);
        QCOMPARE(fresh->value.value_or(std::nullopt), u"메모"_s);
    }

    void getString_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::addColumn<QString>("error");

        const QString none = u"none"_s;
        const QString typeError = storageError(storage::valueNotStringMessage);
        QTest::newRow("string") << QVariant(u"메모"_s) << std::optional(u"메모"_s) << none;
        QTest::newRow("empty string is a value")
            << QVariant(QString(u""_s)) << std::optional(QString()) << none;
        QTest::newRow("absent") << QVariant() << std::optional<QString>() << none;
        QTest::newRow("number") << QVariant(1.5) << std::optional<QString>() << typeError;
        // This and the rows around it pin down that the stored type decides, not convertibility:
        // QVariant could turn a number, bytes or a bool into text, yet getString() must report a
        // type error.
        QTest::newRow("list of strings")
            << QVariant(QStringList{u"a"_s, u"b"_s}) << std::optional<QString>() << typeError;
        QTest::newRow("bytes") << QVariant(QByteArray("text")) << std::optional<QString>() << typeError;
        QTest::newRow("bool") << QVariant(true) << std::optional<QString>() << typeError;
        // Unlike QVariant(), a QVariant holding nullptr is valid, so the test does store it, and
        // it counts as a value of the wrong type instead of an absent key.
        QTest::newRow("null") << QVariant::fromValue(nullptr) << std::optional<QString>() << typeError;
    }

    void getString() {
        QFETCH(QVariant, stored);
        QFETCH(std::optional<QString>, expected);
        QFETCH(QString, error);
        if (stored.isValid()) m_system->put(prefixed(u"key"_s), stored);
        const auto preferences = sharedInstance();
        QVERIFY(preferences);

        std::optional<QString> value;
        // getString() throws directly instead of reporting through a started call, so the
        // exception is caught here and described like the others; a null pointer reads as "none".
        std::exception_ptr thrown;
        try {
            value = preferences->getString(u"key"_s);
        } catch (...) {
            thrown = std::current_exception();
        }
        QCOMPARE(describe(thrown), error);
        QCOMPARE(value, expected);
        // QString treats null and empty as equal, so the comparison above would accept a null
        // string for the empty row. This check insists that a found value is not null.
        if (value) QCOMPARE(value->isNull(), false);
    }

    void setString_data() {
        QTest::addColumn<bool>("decline");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("systemAfter");

        QTest::newRow("accepted") << false << false << true << u"none"_s << u"new"_s;
        // A declined write is not an error: the call completes with false and the system keeps
        // "old". In the failed row the answer column goes unused, since there is no value to
        // compare.
        QTest::newRow("declined") << true << false << false << u"none"_s << u"old"_s;
        QTest::newRow("failed") << false << true << false << u"StorageError: disk full"_s << u"old"_s;
    }

    void setString() {
        QFETCH(bool, decline);
        QFETCH(bool, fail);
        QFETCH(bool, answer);
        QFETCH(QString, error);
        QFETCH(QString, systemAfter);
        m_system->put(prefixed(u"key"_s), u"old"_s);
        const auto preferences = sharedInstance();
        QVERIFY(preferences);
        m_system->setDeclineWrites(decline);
        if (fail) m_system->setWriteFailure(u"disk full"_s);

        const auto set = start(preferences->setString(u"key"_s, u"new"_s));
        QVERIFY(waitFor(set));
        QCOMPARE(describe(set->error), error);
        // The value may be dereferenced only when the call succeeded.
        if (!set->error) QCOMPARE(*set->value, answer);
        QCOMPARE(m_system->stored(prefixed(u"key"_s)), QVariant(systemAfter));
        // The in-process copy takes the value whatever the system answers.
        QCOMPARE(preferences->getString(u"key"_s), u"new"_s);
    }

    void setStringUpdatesTheCopyBeforeTheSystemWrite() {
        const auto preferences = sharedInstance();
        QVERIFY(preferences);
        m_system->holdWrites();

        const auto set = start(preferences->setString(u"key"_s, u"new"_s));
        // Read straight after the call, with the write held, so the new value can only have come
        // from the copy.
        QCOMPARE(preferences->getString(u"key"_s), u"new"_s);
        QTRY_COMPARE(m_system->heldWrites(), 1);
        QVERIFY(!set->done);
        QCOMPARE(m_system->stored(prefixed(u"key"_s)), std::nullopt);

        m_system->releaseWrites();
        QVERIFY(waitFor(set));
        QCOMPARE(describe(set->error), u"none"_s);
        QCOMPARE(m_system->stored(prefixed(u"key"_s)), QVariant(u"new"_s));
    }

    // Traced: "first" and "second" are written to the same key and then reloaded. The store must
    // end with "second", and the reload must return "read second"; a reload overtaking a write
    // would find "first" or nothing.
    void writesReachTheSystemInTheOrderIssued() {
        const auto preferences = sharedInstance();
        QVERIFY(preferences);
        m_system->holdWrites();
        const auto first = start(preferences->setString(u"key"_s, u"first"_s));
        const auto second = start(preferences->setString(u"key"_s, u"second"_s));
        // `prepare` sees the value the system read, never the in-process copy's.
        const auto fresh =
            start(Preferences::freshString(u"key"_s, [](const QString &text) { return u"read "_s + text; }));
        QTRY_COMPARE(m_system->heldWrites(), 1);
        m_system->releaseWrites();
        QVERIFY(waitFor(first) && waitFor(second) && waitFor(fresh));
        QCOMPARE(m_system->stored(prefixed(u"key"_s)), QVariant(u"second"_s));
        // The reload was issued after both writes, so it read what they stored.
        QCOMPARE(describe(fresh->error), u"none"_s);
        QCOMPARE(fresh->value.value_or(std::nullopt), u"read second"_s);
        // The copy holds the string as stored, without the "read " that prepare added for the
        // caller.
        QCOMPARE(preferences->getString(u"key"_s), u"second"_s);
    }
};

// The guiless main still provides a QCoreApplication, whose event loop the QTRY checks need, but
// requires no display. The moc include after it is needed because the Q_OBJECT class is defined in
// a source file.
QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
