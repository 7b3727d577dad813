#include "note_comparison.h"
#include "task_runner.h"

#include "note_fixtures.h"
#include "notes/notes.h"
#include "storage/folder_sync.h"
#include "storage/preferences.h"
#include "storage/preferences_note_store.h"
#include "storage/settings_system_preferences.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>

using storage::Preferences;
using storage::PreferencesNoteStore;
using storage::SettingsSystemPreferences;
using testsupport::describe;
using testsupport::firstDifference;
using testsupport::start;
using testsupport::waitFor;

namespace {

const QString prefix = QString::fromUtf16(storage::preferencesNamePrefix);
const QString entryName = prefix + QString::fromUtf16(storage::notesPreferenceKey);

QString storageError(const char16_t *message) {
    return QStringLiteral("StorageError: ") + QString::fromUtf16(message);
}

QString validationError(const char16_t *message) {
    return QStringLiteral("NoteValidationException: ") + QString::fromUtf16(message);
}

QByteArray readBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct FileStatus {
    mode_t mode = 0;
    ino_t inode = 0;
};

FileStatus status(const QString &path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return {st.st_mode & 07777, st.st_ino};
}

// A document that QSettings' INI format would have mangled: commas, quotes, backslashes, escaped line
// breaks, Hangul and an emoji.
notes::NoteList awkwardNotes() {
    return {fixtures::makeNote(u"n1"_qs, u"회의, 메모; \"인용\""_qs, 5,
                               u"첫 줄\n둘째 줄\t탭 \\ 백슬래시 😀"_qs,
                               u"https://example.com/a,b?q=%22x%22&r=1;2"_qs),
            fixtures::makeNote(u"n2"_qs, u"@ByteArray(abc)"_qs, 7, u"@Variant(x)"_qs)};
}

// Lowers the file size limit for as long as it lives, as a full disk would, and restores it after.
// The store itself keeps SIGXFSZ from ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        m_active = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_saved); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    [[nodiscard]] bool active() const { return m_active; }

private:
    rlimit m_saved{};
    bool m_active = false;
};

// What a writer left in a lock file: nothing at all (Absent), an empty file (it died before naming
// itself), or a name: of a process that has ended, or of this very process but from before the
// machine last started.
enum class Leftover { Absent, Empty, DeadWriter, WriterBeforeBoot };

// How a lock file belongs to a live writer: held by a QLockFile in this process, or naming a running
// program (made by hand, so nobody holds it the way QLockFile does).
enum class LiveWriter { InThisProcess, RunningProgram };

QString programName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// A lock file as QLockFile writes it: process number, program, host, machine and boot identifiers.
QByteArray lockOwner(qint64 pid, const QString &program,
                     const QByteArray &bootId = QSysInfo::bootUniqueId()) {
    return QByteArray::number(pid) + '\n' + program.toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() +
           '\n' + QSysInfo::machineUniqueId() + '\n' + bootId + '\n';
}

// The number of a process that has run and ended.
qint64 endedProcess() {
    QProcess process;
    process.start(QStandardPaths::findExecutable(u"true"_qs), {});
    if (!process.waitForStarted()) return 0;
    const qint64 pid = process.processId();
    return process.waitForFinished() ? pid : 0;
}

QByteArray leftoverContents(Leftover leftover) {
    switch (leftover) {
    case Leftover::Absent:
        return {};
    case Leftover::Empty:
        return QByteArray("");
    case Leftover::DeadWriter:
        return lockOwner(endedProcess(), programName());
    case Leftover::WriterBeforeBoot:
        return lockOwner(QCoreApplication::applicationPid(), programName(),
                         "00000000-0000-0000-0000-000000000000");
    }
    return {};
}

bool setAge(const QString &path, int seconds) {
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-seconds),
                            QFileDevice::FileModificationTime);
}

// Leaves the file as a killed writer would have; an absent leftover leaves nothing.
bool leave(const QString &path, Leftover leftover, int ageSeconds) {
    if (leftover == Leftover::Absent) return true;
    return writeBytes(path, leftoverContents(leftover)) && setAge(path, ageSeconds);
}

// Long enough to be abandoned by any rule short of QLockFile's 30 seconds, which the saves of these
// tests must not need to wait for.
constexpr int oldLockAgeSeconds = 10;

} // namespace

Q_DECLARE_METATYPE(Leftover)
Q_DECLARE_METATYPE(LiveWriter)

class TestSettingsSystemPreferences : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::shared_ptr<SettingsSystemPreferences> m_system;
    PreferencesNoteStore m_store;

    QStringList folderEntries() const {
        return QDir(QFileInfo(m_path).path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    std::exception_ptr saveNow(const notes::NoteList &notes) {
        const auto save = start(m_store.save(notes));
        if (!waitFor(save)) return std::make_exception_ptr(std::runtime_error("save did not finish"));
        return save->error;
    }

    std::shared_ptr<testsupport::Completion<notes::NoteList>> loadNow() {
        const auto load = start(m_store.load());
        (void)waitFor(load);
        return load;
    }

    // As a fresh process would: a new shared instance over a new backend object on the same file.
    void restart() {
        Preferences::resetForTesting();
        m_system = std::make_shared<SettingsSystemPreferences>(m_path);
        Preferences::installBackend(m_system);
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(u"config/Quillmere/preferences.json"_qs);
        restart();
    }

    void roundTripsText_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("notes document") << notes::exportNotesJson(awkwardNotes());
        QTest::newRow("empty text") << QString(u""_qs);
        QTest::newRow("raw line breaks, tabs, quotes, backslashes")
            << u"줄 하나\r\n줄 둘\t\"따옴표\" \\ \\\\ , ; = [section] #"_qs;
        QTest::newRow("INI type markers") << u"@ByteArray(abc), @Variant(\\0\\0), @Invalid()"_qs;
        QTest::newRow("spaces around") << u"  앞뒤 공백  "_qs;
    }

    void roundTripsText() {
        QFETCH(QString, value);
        QVERIFY(m_system->setString(prefix + u"key"_qs, value));

        const QVariantHash read = SettingsSystemPreferences(m_path).readAll(prefix);
        QCOMPARE(read.value(u"key"_qs).typeId(), QMetaType::QString);
        QCOMPARE(read.value(u"key"_qs).toString(), value);
        // Also as stored on disk, apart from any in-process cache of the file.
        const QJsonObject onDisk = QJsonDocument::fromJson(readBytes(m_path)).object();
        QCOMPARE(onDisk.value(prefix + u"key"_qs).toString(), value);
    }

    void readAllTakesOnlyPrefixedEntries() {
        QVERIFY(QDir().mkpath(QFileInfo(m_path).path()));
        QVERIFY(writeBytes(m_path,
                           "{\"preferences/a\": \"1\", \"preferences/sub/b\": \"2\", \"other/c\": \"3\", "
                           "\"preferencesX\": \"4\", \"a\": \"5\"}"));
        const QVariantHash read = m_system->readAll(prefix);
        QCOMPARE(read, (QVariantHash{{u"a"_qs, u"1"_qs}, {u"sub/b"_qs, u"2"_qs}}));
    }

    void saveThenLoadAcrossInstances() {
        QCOMPARE(describe(saveNow(awkwardNotes())), u"none"_qs);
        restart();
        const auto load = loadNow();
        QCOMPARE(describe(load->error), u"none"_qs);
        QCOMPARE(firstDifference(awkwardNotes(), *load->value), QString());
    }

    void storedValueOfAnotherType_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("number") << QByteArray("1");
        QTest::newRow("array of strings")
            << QByteArray("[\"{\\\"schemaVersion\\\":1\", \"\\\"notes\\\":[]}\"]");
        QTest::newRow("object") << QByteArray("{\"schemaVersion\": 1, \"notes\": []}");
        QTest::newRow("boolean") << QByteArray("true");
        QTest::newRow("null") << QByteArray("null");
    }

    void storedValueOfAnotherType() {
        QFETCH(QByteArray, json);
        QVERIFY(QDir().mkpath(QFileInfo(m_path).path()));
        const QByteArray file = "{\n  \"" + entryName.toUtf8() + "\": " + json + "\n}\n";
        QVERIFY(writeBytes(m_path, file));

        const auto load = loadNow();
        QCOMPARE(describe(load->error), storageError(storage::valueNotStringMessage));
        QCOMPARE(readBytes(m_path), file);
    }

    void damagedDocumentIsLeftUntouched_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("error");
        QTest::newRow("not JSON") << u"{\"schemaVersion\":1,\"notes\":["_qs
                                  << validationError(notes::messages::invalidJson);
        QTest::newRow("schema version 2")
            << u"{\"schemaVersion\":2,\"notes\":[]}"_qs << validationError(notes::messages::wrongRoot);
    }

    void damagedDocumentIsLeftUntouched() {
        QFETCH(QString, document);
        QFETCH(QString, error);
        QVERIFY(m_system->setString(entryName, document));
        const QByteArray before = readBytes(m_path);

        restart();
        const auto load = loadNow();
        QCOMPARE(describe(load->error), error);
        QCOMPARE(readBytes(m_path), before);
    }

    void unreadableStoreIsNeitherReadNorOverwritten_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("error");
        QTest::newRow("truncated JSON") << QByteArray("{\"preferences/quillmere.schema1\": \"{\\\"schemaV")
                                        << storageError(storage::settingsFormatErrorMessage);
        QTest::newRow("JSON array") << QByteArray("[]") << storageError(storage::settingsFormatErrorMessage);
        QTest::newRow("a folder in place of the file")
            << QByteArray() << storageError(storage::settingsReadFailedMessage);
    }

    void unreadableStoreIsNeitherReadNorOverwritten() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, error);
        if (contents.isEmpty())
            QVERIFY(QDir().mkpath(m_path));
        else
            QVERIFY(QDir().mkpath(QFileInfo(m_path).path()) && writeBytes(m_path, contents));

        const auto load = loadNow();
        QCOMPARE(describe(load->error), error);

        // Writing would drop whatever the file holds besides the notes: refused as well.
        QVERIFY(describe(saveNow(fixtures::smallNotes())).startsWith(u"StorageError: "_qs));
        if (!contents.isEmpty()) QCOMPARE(readBytes(m_path), contents);

        // Asking again in the same process, as the retry button does, meets the same error.
        const auto retry = loadNow();
        QCOMPARE(describe(retry->error), error);
    }

    void newFileAndFoldersAreReadableByTheOwnerOnly() {
        const mode_t previousMask = ::umask(0);
        const auto restoreMask = qScopeGuard([previousMask] { ::umask(previousMask); });

        QCOMPARE(describe(saveNow(fixtures::smallNotes())), u"none"_qs);
        const FileStatus first = status(m_path);
        QCOMPARE(first.mode, mode_t(0600));
        QCOMPARE(status(QFileInfo(m_path).path()).mode, mode_t(0700));
        QCOMPARE(status(m_dir->filePath(u"config"_qs)).mode, mode_t(0700));

        QCOMPARE(describe(saveNow(awkwardNotes())), u"none"_qs);
        const FileStatus second = status(m_path);
        QCOMPARE(second.mode, mode_t(0600));
        // Replaced by a new file rather than rewritten in place, which a crash could leave half done.
        QVERIFY(second.inode != first.inode);
        QCOMPARE(folderEntries(), QStringList{u"preferences.json"_qs});
    }

    void failedWriteLeavesThePreviousFile() {
        QCOMPARE(describe(saveNow(fixtures::smallNotes())), u"none"_qs);
        const QByteArray before = readBytes(m_path);
        {
            FileSizeLimit limit(64 * 1024);
            QVERIFY(limit.active());
            QCOMPARE(describe(saveNow(fixtures::largeNotes())),
                     storageError(storage::settingsWriteFailedMessage));
        }
        QCOMPARE(readBytes(m_path), before);
        QCOMPARE(folderEntries(), QStringList{u"preferences.json"_qs});

        // Neither this process nor a fresh one sees the refused document.
        auto load = loadNow();
        QCOMPARE(describe(load->error), u"none"_qs);
        QCOMPARE(firstDifference(fixtures::smallNotes(), *load->value), QString());
        restart();
        load = loadNow();
        QCOMPARE(describe(load->error), u"none"_qs);
        QCOMPARE(firstDifference(fixtures::smallNotes(), *load->value), QString());

        // The next write stores its own document, not the refused one.
        QCOMPARE(describe(saveNow(awkwardNotes())), u"none"_qs);
        restart();
        load = loadNow();
        QCOMPARE(describe(load->error), u"none"_qs);
        QCOMPARE(firstDifference(awkwardNotes(), *load->value), QString());
    }

    void abandonedLocksAreClearedBeforeASave_data() {
        QTest::addColumn<Leftover>("lock");
        QTest::addColumn<Leftover>("helper");
        QTest::addColumn<int>("ageSeconds");
        QTest::newRow("empty lock") << Leftover::Empty << Leftover::Absent << 0;
        QTest::newRow("empty helper") << Leftover::Absent << Leftover::Empty << 0;
        QTest::newRow("empty lock and helper") << Leftover::Empty << Leftover::Empty << 0;
        QTest::newRow("old empty lock and helper") << Leftover::Empty << Leftover::Empty << oldLockAgeSeconds;
        QTest::newRow("lock of a dead writer") << Leftover::DeadWriter << Leftover::Absent << 0;
        QTest::newRow("empty lock, helper of a dead writer") << Leftover::Empty << Leftover::DeadWriter << 0;
        QTest::newRow("lock and helper of dead writers") << Leftover::DeadWriter << Leftover::DeadWriter << 0;
        QTest::newRow("lock and helper from before the machine started")
            << Leftover::WriterBeforeBoot << Leftover::WriterBeforeBoot << 0;
    }

    // What two crashes in a row can leave: the writers' lock and the helper lock that QLockFile
    // takes to remove a stale one. QLockFile alone would wait up to 30 seconds for either to age.
    void abandonedLocksAreClearedBeforeASave() {
        QFETCH(Leftover, lock);
        QFETCH(Leftover, helper);
        QFETCH(int, ageSeconds);
        QCOMPARE(describe(saveNow(fixtures::smallNotes())), u"none"_qs);
        QVERIFY(leave(m_path + u".lock"_qs, lock, ageSeconds));
        QVERIFY(leave(m_path + u".lock.rmlock"_qs, helper, ageSeconds));

        // saveNow() gives up after 20 seconds, well before QLockFile's own 30.
        QCOMPARE(describe(saveNow(awkwardNotes())), u"none"_qs);
        QCOMPARE(folderEntries(), QStringList{u"preferences.json"_qs});
        restart();
        const auto load = loadNow();
        QCOMPARE(describe(load->error), u"none"_qs);
        QCOMPARE(firstDifference(awkwardNotes(), *load->value), QString());
    }

    void liveWritersLocksAreLeftAlone_data() {
        QTest::addColumn<LiveWriter>("writer");
        QTest::addColumn<bool>("onHelper");
        QTest::newRow("lock held in this process") << LiveWriter::InThisProcess << false;
        QTest::newRow("lock naming a running program") << LiveWriter::RunningProgram << false;
        QTest::newRow("helper held in this process") << LiveWriter::InThisProcess << true;
        QTest::newRow("helper naming a running program") << LiveWriter::RunningProgram << true;
    }

    // A live writer's lock holds the save up until that writer is done, however old the lock is; a
    // live writer's helper lock is not in the save's way, with an abandoned lock beside it.
    void liveWritersLocksAreLeftAlone() {
        QFETCH(LiveWriter, writer);
        QFETCH(bool, onHelper);
        QCOMPARE(describe(saveNow(fixtures::smallNotes())), u"none"_qs);
        const QString live = m_path + (onHelper ? u".lock.rmlock"_qs : u".lock"_qs);

        QLockFile heldHere(live);
        QProcess running;
        const auto stopRunning = qScopeGuard([&running] {
            running.kill();
            (void)running.waitForFinished();
        });
        if (writer == LiveWriter::InThisProcess) {
            QVERIFY(heldHere.tryLock(0));
        } else {
            running.start(QStandardPaths::findExecutable(u"sleep"_qs), {u"60"_qs});
            QVERIFY(running.waitForStarted());
            QVERIFY(writeBytes(live, lockOwner(running.processId(), u"sleep"_qs)));
        }
        QVERIFY(setAge(live, oldLockAgeSeconds));
        if (onHelper) QVERIFY(leave(m_path + u".lock"_qs, Leftover::Empty, oldLockAgeSeconds));
        const QByteArray liveContents = readBytes(live);
        const ino_t liveFile = status(live).inode;

        const auto save = start(m_store.save(awkwardNotes()));
        if (onHelper) {
            QVERIFY(waitFor(save));
            QCOMPARE(describe(save->error), u"none"_qs);
        } else {
            // Nothing but the lock holds this save up; a lock taken by its age would already be gone.
            QTest::qWait(500);
            QVERIFY(!save->done);
        }
        QCOMPARE(status(live).inode, liveFile);
        QCOMPARE(readBytes(live), liveContents);

        // The writer is done with it.
        if (writer == LiveWriter::InThisProcess)
            heldHere.unlock();
        else
            QVERIFY(QFile::remove(live));
        QVERIFY(waitFor(save));
        QCOMPARE(describe(save->error), u"none"_qs);
        QCOMPARE(folderEntries(), QStringList{u"preferences.json"_qs});
    }

    void syncFolderReportsWhatItCannotFlush_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("flushed");
        QTest::newRow("the store's folder") << u"config/Quillmere"_qs << true;
        QTest::newRow("a missing folder") << u"config/missing"_qs << false;
        QTest::newRow("a file") << u"config/Quillmere/preferences.json"_qs << false;
    }

    void syncFolderReportsWhatItCannotFlush() {
        QFETCH(QString, path);
        QFETCH(bool, flushed);
        QCOMPARE(describe(saveNow(fixtures::smallNotes())), u"none"_qs);
        QCOMPARE(storage::detail::syncFolder(m_dir->filePath(path)), flushed);
    }

    void folderThatCannotBeCreated() {
        const QString blocked = QFileInfo(m_path).path();
        QVERIFY(QDir().mkpath(QFileInfo(blocked).path()) && writeBytes(blocked, "not a folder"));

        QCOMPARE(describe(saveNow(fixtures::smallNotes())),
                 storageError(storage::settingsWriteFailedMessage));
        const auto load = loadNow();
        QCOMPARE(describe(load->error), u"none"_qs);
        QVERIFY(load->value->isEmpty());
        QCOMPARE(readBytes(blocked), QByteArray("not a folder"));
    }

    void currentUserStoreFollowsXdgConfigHome() {
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        const auto restoreEnvironment = qScopeGuard([saved] { qputenv("XDG_CONFIG_HOME", saved); });
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath(u"xdg"_qs)));

        const auto system = SettingsSystemPreferences::forCurrentUser();
        QCOMPARE(system->filePath(), m_dir->filePath(u"xdg/Quillmere/preferences.json"_qs));
        QVERIFY(system->setString(entryName, u"{}"_qs));
        QVERIFY(QFileInfo::exists(system->filePath()));
    }
};

QTEST_GUILESS_MAIN(TestSettingsSystemPreferences)
#include "tst_settings_system_preferences.moc"
