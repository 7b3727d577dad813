// Persistence across processes and crash safety, with the real preferences file. The test program
// starts copies of itself as the other processes; see main() at the end.

#include "note_comparison.h"
#include "preferences_file.h"
#include "task_runner.h"

#include "note_fixtures.h"
#include "notes/notes.h"
#include "storage/current_user_system_preferences.h"
#include "storage/json_file_preferences.h"
#include "storage/preferences.h"
#include "storage/preferences_note_store.h"
#include "storage/storage_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

using storage::Preferences;
using storage::PreferencesNoteStore;
using testsupport::describe;
using testsupport::firstDifference;
using testsupport::start;
using testsupport::storageError;
using testsupport::useFileStore;
using testsupport::waitFor;

namespace {

const QString saveChildArgument = u"--save-child"_s;
const QString loadChildArgument = u"--load-child"_s;
const QString churnChildArgument = u"--churn-child"_s;
const QString oversizedSaveChildArgument = u"--oversized-save-child"_s;

constexpr int crashRounds = 100;
// Kills at random moments land inside a write in a few rounds of a hundred (one to seven here),
// and now and then in none: rounds go on past crashRounds until some have, within this bound.
constexpr int killsWhileWritingWanted = 3;
constexpr int maxCrashRounds = 600;
constexpr int maxKillDelayMs = 40;
constexpr rlim_t childFileSizeLimit = 64 * 1024;

// The collection the persistence test writes in one process and reads in another.
notes::NoteList persistedNotes() {
    notes::NoteList list{
        fixtures::makeNote(u"첫 메모"_s, u"회의, \"인용\" \\ 메모"_s, 123456, u"여러 줄\n본문\t😀 "_s,
                           u"https://example.com/a?b=1,2"_s),
        fixtures::makeNote(u"lone"_s, u""_s, 7, QString(QChar(0xDC00)) + u" 짝 없는 서로게이트"_s)};
    for (int i = 0; i < 200; ++i)
        list.append(fixtures::makeNote(QStringLiteral("n%1").arg(i), QStringLiteral("메모 %1").arg(i),
                                       i * 1001, QString(i * 17 % 500 + 1, QChar(u'가' + i))));
    return list;
}

// Save number `save` of the child in crash round `round`. Every collection differs from every other
// one and names its round and save number in the first title; sizes vary up to about 450 KB.
notes::NoteList churnNotes(int round, int save) {
    const int count = 1 + (save * 7) % 25;
    const int bodyLength = 1 + (save * 7919 + round * 31) % 6000;
    notes::NoteList list;
    for (int i = 0; i < count; ++i) {
        const QString title = i == 0 ? QStringLiteral("round %1 save %2").arg(round).arg(save)
                                     : QStringLiteral("메모 %1").arg(i);
        list.append(fixtures::makeNote(QStringLiteral("c-%1-%2-%3").arg(round).arg(save).arg(i), title,
                                       qint64(save) * 1000 + i,
                                       QString(bodyLength, QChar(u'가' + (save + i) % 100))));
    }
    return list;
}

void installCurrentUserStore() {
    Preferences::resetForTesting();
    Preferences::installBackend(storage::currentUserSystemPreferences());
}

int saveChild() {
    installCurrentUserStore();
    PreferencesNoteStore store;
    const auto save = start(store.save(persistedNotes()));
    if (!waitFor(save) || save->error) {
        std::fprintf(stderr, "save failed: %s\n", qPrintable(describe(save->error)));
        return 1;
    }
    return 0;
}

int loadChild() {
    installCurrentUserStore();
    PreferencesNoteStore store;
    const auto load = start(store.load());
    if (!waitFor(load) || load->error) {
        std::fprintf(stderr, "load failed: %s\n", qPrintable(describe(load->error)));
        return 1;
    }
    const QString difference = firstDifference(persistedNotes(), *load->value);
    if (!difference.isEmpty()) {
        std::fprintf(stderr, "loaded notes differ: %s\n", qPrintable(difference));
        return 1;
    }
    return 0;
}

// Saves ever new collections until it is killed, and tells the parent after each one. Runs under a
// umask of 000, so that whatever the store creates is private only if the store makes it so.
int churnChild(int round) {
    ::umask(0);
    installCurrentUserStore();
    PreferencesNoteStore store;
    for (int save = 1;; ++save) {
        const auto saving = start(store.save(churnNotes(round, save)));
        if (!waitFor(saving) || saving->error) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(describe(saving->error)));
            return 1;
        }
        std::fprintf(stdout, "%d\n", save);
        std::fflush(stdout);
    }
}

// Saves a collection larger than the file size limit: the save must fail with the store's error and
// the process must live on to say so.
int oversizedSaveChild() {
    // As in any program that has not asked otherwise: a write past the limit raises SIGXFSZ, whose
    // default action ends the process. The test process may have set it aside; the child may not.
    std::signal(SIGXFSZ, SIG_DFL);
    installCurrentUserStore();
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = childFileSizeLimit;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        std::fprintf(stderr, "could not lower the file size limit\n");
        return 1;
    }
    PreferencesNoteStore store;
    const auto save = start(store.save(fixtures::largeNotes()));
    if (!waitFor(save)) {
        std::fprintf(stderr, "save did not finish\n");
        return 1;
    }
    const QString expected = storageError(storage::systemPreferencesWriteFailedMessage);
    if (describe(save->error) != expected) {
        std::fprintf(stderr, "save ended with: %s\n", qPrintable(describe(save->error)));
        return 1;
    }
    return 0;
}

QStringList storeFolderEntries(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

mode_t permissions(const QString &path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

} // namespace

class TestStorageProcesses : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_configHome;

    QProcessEnvironment childEnvironment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_CONFIG_HOME"_s, m_configHome->path());
        return environment;
    }

    // Runs a child to its end; its standard error, on failure, becomes the test's message.
    QString runChild(const QString &argument) const {
        QProcess child;
        child.setProcessEnvironment(childEnvironment());
        child.start(QCoreApplication::applicationFilePath(), {argument});
        if (!child.waitForFinished(60000)) return u"did not finish"_s;
        const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
        if (child.exitStatus() != QProcess::NormalExit)
            return QStringLiteral("ended by signal %1: %2").arg(child.exitCode()).arg(errors);
        if (child.exitCode() != 0)
            return QStringLiteral("exit code %1: %2").arg(child.exitCode()).arg(errors);
        return {};
    }

    QString storeFile() const { return m_configHome->filePath(u"Quillmere/preferences.json"_s); }
    QString storeFolder() const { return m_configHome->filePath(u"Quillmere"_s); }

    // Whether a write was cut short: its temporary file is still there.
    bool unfinishedWrite() const {
        static const QRegularExpression temporary(u"^preferences\\.json\\.[A-Za-z0-9]{6}$"_s);
        const QStringList entries = storeFolderEntries(storeFolder());
        return std::any_of(entries.begin(), entries.end(),
                           [](const QString &entry) { return temporary.match(entry).hasMatch(); });
    }

    // Starts a child that churns saves for the given round; it reports each save on its output.
    void startChurn(QProcess &child, int round) const {
        child.setProcessEnvironment(childEnvironment());
        child.start(QCoreApplication::applicationFilePath(), {churnChildArgument, QString::number(round)});
    }

    // Loads as a fresh process would and checks that the notes are one whole collection a churning
    // child saved in one of the rounds; returns that round, or -1 after a failed check.
    int loadChurned(const QList<int> &rounds) {
        useFileStore(storeFile());
        PreferencesNoteStore store;
        const auto load = start(store.load());
        if (!waitFor(load) || load->error || load->value->isEmpty()) return -1;
        static const QRegularExpression marker(u"^round (\\d+) save (\\d+)$"_s);
        const QRegularExpressionMatch match = marker.match(load->value->first().title());
        if (!match.hasMatch() || !rounds.contains(match.captured(1).toInt())) return -1;
        const int round = match.captured(1).toInt();
        return firstDifference(churnNotes(round, match.captured(2).toInt()), *load->value).isEmpty() ? round
                                                                                                     : -1;
    }

private slots:
    void init() {
        m_configHome = std::make_unique<QTemporaryDir>();
        QVERIFY(m_configHome->isValid());
    }

    void collectionSurvivesIntoAnotherProcess() {
        QCOMPARE(runChild(saveChildArgument), QString());
        QVERIFY(QFileInfo::exists(storeFile()));
        QCOMPARE(runChild(loadChildArgument), QString());
    }

    void killedWriterLeavesAWholeDocument() {
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("kill timing seed: %u", seed);
        QRandomGenerator random(seed);

        useFileStore(storeFile());
        PreferencesNoteStore store;
        static const QRegularExpression marker(u"^round (\\d+) save (\\d+)$"_s);

        int killsWhileWriting = 0;
        qint64 slowestFirstSaveMs = 0;
        int round = 0;
        for (; round < crashRounds || (killsWhileWriting < killsWhileWritingWanted && round < maxCrashRounds);
             ++round) {
            QProcess child;
            child.setProcessEnvironment(childEnvironment());
            QElapsedTimer sinceStart;
            sinceStart.start();
            child.start(QCoreApplication::applicationFilePath(),
                        {churnChildArgument, QString::number(round)});
            // Once the child has stored its first collection of the round, kill it at a random moment.
            QVERIFY2(child.waitForReadyRead(20000), "the child stored nothing");
            // Start-up included; the first save is the one that meets what the last kill left.
            slowestFirstSaveMs = std::max(slowestFirstSaveMs, sinceStart.elapsed());
            const int firstSave = child.readLine().trimmed().toInt();
            QCOMPARE(firstSave, 1);
            QTest::qSleep(int(random.bounded(maxKillDelayMs + 1)));
            QCOMPARE(child.state(), QProcess::Running);
            child.kill();
            QVERIFY(child.waitForFinished(30000));
            killsWhileWriting += unfinishedWrite() ? 1 : 0;
            // The child ran under umask 000: the document, its lock and any temporary file are
            // private all the same, and so is the folder it made.
            QCOMPARE(permissions(storeFolder()), mode_t(0700));
            for (const QString &entry : storeFolderEntries(storeFolder())) {
                const QString path = storeFolder() + u'/' + entry;
                QVERIFY2(
                    permissions(path) == 0600,
                    qPrintable(QStringLiteral("%1 has mode %2").arg(entry).arg(permissions(path), 0, 8)));
            }
            int lastReported = firstSave;
            for (const QByteArray &line : child.readAllStandardOutput().split('\n'))
                lastReported = line.isEmpty() ? lastReported : line.toInt();

            // A fresh process state: a new shared instance that reads the file again.
            useFileStore(storeFile());
            const auto load = start(store.load());
            QVERIFY(waitFor(load));
            QCOMPARE(describe(load->error), u"none"_s);
            const notes::NoteList &loaded = *load->value;
            QVERIFY(!loaded.isEmpty());
            const QRegularExpressionMatch match = marker.match(loaded.first().title());
            QVERIFY2(match.hasMatch(), qPrintable(loaded.first().title()));
            QCOMPARE(match.captured(1).toInt(), round);
            // The last save the child reported, or the one it was writing when it was killed.
            const int save = match.captured(2).toInt();
            QVERIFY2(
                save == lastReported || save == lastReported + 1,
                qPrintable(QStringLiteral("stored save %1, last reported %2").arg(save).arg(lastReported)));
            QCOMPARE(firstDifference(churnNotes(round, save), loaded), QString());
        }
        qInfo("killed in the middle of a write: %d of %d rounds", killsWhileWriting, round);
        qInfo("slowest start and first save after a kill: %lld ms", slowestFirstSaveMs);
        // Kills that all landed between writes would prove little.
        QVERIFY(killsWhileWriting > 0);

        // What killed writers left behind is cleared by the next write.
        const auto save = start(store.save(churnNotes(round, 1)));
        QVERIFY(waitFor(save));
        QCOMPARE(describe(save->error), u"none"_s);
        QCOMPARE(storeFolderEntries(storeFolder()),
                 (QStringList{u"preferences.json"_s, u"preferences.json.lock"_s}));
    }

    // A second process that saves while another holds the writers' lock waits until it is done.
    void secondWriterWaitsForTheFirst() {
        QVERIFY(QDir().mkpath(storeFolder()));
        const int first = ::open(QFile::encodeName(storeFile() + u".lock"_s).constData(),
                                 O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(first >= 0);
        const auto closeFirst = qScopeGuard([first] { ::close(first); });
        QCOMPARE(::flock(first, LOCK_EX), 0);

        QProcess second;
        second.setProcessEnvironment(childEnvironment());
        second.start(QCoreApplication::applicationFilePath(), {saveChildArgument});
        QVERIFY(second.waitForStarted());
        QVERIFY(!second.waitForFinished(1000));
        QVERIFY(!QFileInfo::exists(storeFile()));

        QCOMPARE(::flock(first, LOCK_UN), 0);
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(runChild(loadChildArgument), QString());
    }

    // Two processes saving over and over at the same moment: each save lands whole, one after the
    // other, so whatever moment they are stopped at, the file holds one whole collection.
    void twoWritersAtOnceNeverInterleave() {
        for (int attempt = 0; attempt < 3; ++attempt) {
            QProcess a;
            QProcess b;
            startChurn(a, 2 * attempt);
            startChurn(b, 2 * attempt + 1);
            QVERIFY(a.waitForReadyRead(20000) && b.waitForReadyRead(20000));
            QTest::qSleep(300 + attempt * 137);
            a.kill();
            b.kill();
            QVERIFY(a.waitForFinished(30000) && b.waitForFinished(30000));
            QVERIFY(loadChurned({2 * attempt, 2 * attempt + 1}) >= 0);
        }
    }

    void oversizedSaveFailsAndTheProcessLives() {
        useFileStore(storeFile());
        PreferencesNoteStore store;
        const auto save = start(store.save(fixtures::smallNotes()));
        QVERIFY(waitFor(save));
        QCOMPARE(describe(save->error), u"none"_s);
        QFile file(storeFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        QCOMPARE(runChild(oversizedSaveChildArgument), QString());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QCOMPARE(storeFolderEntries(storeFolder()),
                 (QStringList{u"preferences.json"_s, u"preferences.json.lock"_s}));
    }
};

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 2 && arguments.at(1) == saveChildArgument) return saveChild();
    if (arguments.size() == 2 && arguments.at(1) == loadChildArgument) return loadChild();
    if (arguments.size() == 2 && arguments.at(1) == oversizedSaveChildArgument) return oversizedSaveChild();
    if (arguments.size() == 3 && arguments.at(1) == churnChildArgument)
        return churnChild(arguments.at(2).toInt());
    TestStorageProcesses test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storage_processes.moc"
