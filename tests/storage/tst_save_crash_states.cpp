// Every state a crash can leave the preferences folder in during one save, loaded by the real store.
//
// One save over an existing document is recorded through the store's file operations. Then, for
// every prefix of those operations, the folder is rebuilt as a crash right after them could leave
// it, and loaded: the store must read the old document or the new one, never fail, and the folder's
// other entries must all be there.
//
// What a crash keeps, as the file systems this runs on behave: data written and fsynced is kept;
// data written but not fsynced may be lost, kept, kept in part (its first half), or kept in size
// but not in content (zeros). Changes to the folder (a new name, a rename, a removal) are kept once
// the folder is fsynced; before that, the file system's journal keeps them in order, so any number
// of the latest ones may be lost, but never an earlier one while a later one is kept.

#include "note_comparison.h"
#include "preferences_file.h"
#include "task_runner.h"

#include "note_fixtures.h"
#include "notes/notes.h"
#include "storage/file_operations.h"
#include "storage/preferences.h"
#include "storage/preferences_note_store.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>

#include <map>
#include <vector>

using namespace Qt::StringLiterals;

using storage::Preferences;
using storage::PreferencesNoteStore;
using testsupport::describe;
using testsupport::firstDifference;
using testsupport::loadNotes;
using testsupport::saveNotes;
using testsupport::useFileStore;
using testsupport::writeFile;

namespace {

struct Operation {
    enum Kind { Create, Write, Fsync, Rename, Unlink, SyncFolder } kind;
    // File names inside the store's folder; for Write and Fsync the name the file was created under;
    // for SyncFolder the full path of the folder synced.
    QByteArray name;
    QByteArray to;
    QByteArray data;
    // What the call returned; only a folder sync that returned 0 makes the folder's changes durable.
    int result = 0;
};

QByteArray fileName(const QByteArray &path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

// Carries every operation out and records it, by file name.
class RecordingOperations final : public storage::FileOperations {
public:
    std::vector<Operation> operations;

    int open(const QByteArray &path, int flags, mode_t mode) override {
        const bool existed = QFile::exists(QFile::decodeName(path));
        const int descriptor = FileOperations::open(path, flags, mode);
        if (descriptor >= 0) {
            m_names[descriptor] = fileName(path);
            if (!existed) operations.push_back({Operation::Create, fileName(path), {}, {}});
        }
        return descriptor;
    }
    int createTemporary(QByteArray &pathTemplate) override {
        const int descriptor = FileOperations::createTemporary(pathTemplate);
        if (descriptor >= 0) {
            m_names[descriptor] = fileName(pathTemplate);
            operations.push_back({Operation::Create, fileName(pathTemplate), {}, {}});
        }
        return descriptor;
    }
    ssize_t write(int descriptor, const char *data, size_t size) override {
        const ssize_t written = FileOperations::write(descriptor, data, size);
        if (written > 0)
            operations.push_back({Operation::Write, m_names[descriptor], {}, QByteArray(data, written)});
        return written;
    }
    int fsync(int descriptor) override {
        operations.push_back({Operation::Fsync, m_names[descriptor], {}, {}});
        return FileOperations::fsync(descriptor);
    }
    int rename(const QByteArray &from, const QByteArray &to) override {
        operations.push_back({Operation::Rename, fileName(from), fileName(to), {}});
        return FileOperations::rename(from, to);
    }
    int unlink(const QByteArray &path) override {
        operations.push_back({Operation::Unlink, fileName(path), {}, {}});
        return FileOperations::unlink(path);
    }
    int syncFolder(const QByteArray &path) override {
        const int result = FileOperations::syncFolder(path);
        operations.push_back({Operation::SyncFolder, path, {}, {}, result});
        return result;
    }

private:
    std::map<int, QByteArray> m_names;
};

// What a crash does to data written but not yet fsynced.
enum class Unsynced { Lost, Kept, FirstHalf, Zeros };
constexpr Unsynced unsyncedOutcomes[] = {Unsynced::Lost, Unsynced::Kept, Unsynced::FirstHalf,
                                         Unsynced::Zeros};

// The folder as the disk holds it and as the process sees it.
class FolderModel {
public:
    explicit FolderModel(const QDir &folder)
        : m_path(QDir::cleanPath(folder.absolutePath())) {
        const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &entry : entries) {
            QFile file(folder.filePath(entry));
            if (!file.open(QIODevice::ReadOnly)) continue;
            m_current[QFile::encodeName(entry)] = addFile(file.readAll(), true);
        }
        m_durable = m_current;
    }

    void apply(const Operation &operation) {
        switch (operation.kind) {
        case Operation::Create:
            m_current[operation.name] = addFile({}, false);
            m_pending.push_back({operation.kind, operation.name, {}, m_current.at(operation.name)});
            break;
        case Operation::Write:
            m_files[m_current.at(operation.name)].data += operation.data;
            break;
        case Operation::Fsync: {
            File &file = m_files[m_current.at(operation.name)];
            file.synced = file.data.size();
            break;
        }
        case Operation::Rename:
            m_current[operation.to] = m_current.at(operation.name);
            m_current.erase(operation.name);
            m_pending.push_back({operation.kind, operation.name, operation.to, -1});
            break;
        case Operation::Unlink:
            m_current.erase(operation.name);
            m_pending.push_back({operation.kind, operation.name, {}, -1});
            break;
        case Operation::SyncFolder:
            // A sync of another folder, or one that failed, leaves this folder's changes at risk.
            if (operation.result != 0 || !isThisFolder(operation.name)) break;
            m_durable = m_current;
            m_pending.clear();
            break;
        }
    }

    [[nodiscard]] qsizetype pendingFolderChanges() const { return qsizetype(m_pending.size()); }

    [[nodiscard]] bool isThisFolder(const QByteArray &path) const {
        return QDir::cleanPath(QFile::decodeName(path)) == m_path;
    }

    // The folder after a crash that kept the first `keptChanges` unflushed folder changes, with
    // unsynced data treated as `unsynced` says: file names to contents.
    [[nodiscard]] std::map<QByteArray, QByteArray> afterCrash(qsizetype keptChanges,
                                                              Unsynced unsynced) const {
        std::map<QByteArray, int> names = m_durable;
        for (qsizetype i = 0; i < keptChanges; ++i) {
            const FolderChange &change = m_pending[size_t(i)];
            if (change.kind == Operation::Create) {
                names[change.name] = change.file;
            } else if (change.kind == Operation::Rename) {
                names[change.to] = names.at(change.name);
                names.erase(change.name);
            } else {
                names.erase(change.name);
            }
        }
        std::map<QByteArray, QByteArray> contents;
        for (const auto &[name, index] : names)
            contents[name] = contentAfterCrash(m_files[size_t(index)], unsynced);
        return contents;
    }

private:
    struct File {
        QByteArray data;
        qsizetype synced = 0;
    };

    // A change to the folder not yet flushed; `file` is the file a Create made.
    struct FolderChange {
        Operation::Kind kind;
        QByteArray name;
        QByteArray to;
        int file;
    };

    int addFile(QByteArray data, bool synced) {
        const qsizetype synchronised = synced ? data.size() : 0;
        m_files.push_back({std::move(data), synchronised});
        return int(m_files.size() - 1);
    }

    static QByteArray contentAfterCrash(const File &file, Unsynced unsynced) {
        const QByteArray tail = file.data.mid(file.synced);
        const QByteArray kept = file.data.left(file.synced);
        switch (unsynced) {
        case Unsynced::Lost:
            return kept;
        case Unsynced::Kept:
            return file.data;
        case Unsynced::FirstHalf:
            return kept + tail.left(tail.size() / 2);
        case Unsynced::Zeros:
            return kept + QByteArray(tail.size(), '\0');
        }
        return kept;
    }

    QString m_path;
    std::vector<File> m_files;
    std::map<QByteArray, int> m_durable;
    std::map<QByteArray, int> m_current;
    std::vector<FolderChange> m_pending;
};

const QByteArray windowState = "[window]\nframe=@Rect(0 0 1024 768)\n";
const QByteArray abandonedWrite =
    "{\n    \"preferences/quillmere.schema1\": \"{\\\"schemaVersion\\\":1,\\\"no";

} // namespace

class TestSaveCrashStates : public QObject {
    Q_OBJECT

private:
    // Loads the folder with a new store, as a fresh process would.
    static std::shared_ptr<testsupport::Completion<notes::NoteList>>
    loadFolder(const QString &folder, storage::FileOperations *ops = nullptr) {
        useFileStore(folder + QStringLiteral("/preferences.json"), ops);
        PreferencesNoteStore store;
        return loadNotes(store);
    }

    static std::exception_ptr saveInto(const QString &folder, const notes::NoteList &notes,
                                       storage::FileOperations *ops = nullptr) {
        useFileStore(folder + QStringLiteral("/preferences.json"), ops);
        PreferencesNoteStore store;
        return saveNotes(store, notes);
    }

private slots:
    void cleanup() { Preferences::resetForTesting(); }

    void everyCrashStateLoadsTheOldOrTheNewDocument_data() {
        QTest::addColumn<bool>("large");
        QTest::newRow("small") << false;
        QTest::newRow("2 MiB") << true;
    }

    void everyCrashStateLoadsTheOldOrTheNewDocument() {
        QFETCH(bool, large);
        const notes::NoteList newNotes = large ? fixtures::koreanNotes() : fixtures::largeNotes().mid(0, 2);
        const notes::NoteList oldNotes = large ? newNotes.mid(1) : fixtures::smallNotes();
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString folder = scratch.filePath(u"Quillmere"_s);

        // The folder before the save: the old document, the writers' lock, another program file and
        // what a writer killed earlier left.
        QCOMPARE(describe(saveInto(folder, oldNotes)), u"none"_s);
        QVERIFY(writeFile(folder + u"/window.ini"_s, windowState));
        QVERIFY(writeFile(folder + u"/preferences.json.Q1w2E3"_s, abandonedWrite));
        const FolderModel before{QDir(folder)};

        RecordingOperations recorder;
        QCOMPARE(describe(saveInto(folder, newNotes, &recorder)), u"none"_s);
        const std::vector<Operation> &operations = recorder.operations;
        // The temporary file left earlier goes first; the store's own folder is flushed last, and
        // the flush succeeded.
        QVERIFY(!operations.empty());
        QCOMPARE(operations.front().kind, Operation::Unlink);
        QCOMPARE(operations.back().kind, Operation::SyncFolder);
        QCOMPARE(QDir::cleanPath(QFile::decodeName(operations.back().name)), QDir::cleanPath(folder));
        QCOMPARE(operations.back().result, 0);

        int states = 0;
        int loadedOld = 0;
        int loadedNew = 0;
        for (size_t prefix = 0; prefix <= operations.size(); ++prefix) {
            FolderModel model = before;
            for (size_t i = 0; i < prefix; ++i)
                model.apply(operations[i]);
            for (qsizetype kept = 0; kept <= model.pendingFolderChanges(); ++kept) {
                for (const Unsynced unsynced : unsyncedOutcomes) {
                    const QString where =
                        QStringLiteral(
                            "after %1 of %2 operations, %3 of %4 folder changes kept, unsynced data %5")
                            .arg(prefix)
                            .arg(operations.size())
                            .arg(kept)
                            .arg(model.pendingFolderChanges())
                            .arg(int(unsynced));
                    QTemporaryDir crashed;
                    QVERIFY(crashed.isValid());
                    const auto files = model.afterCrash(kept, unsynced);
                    for (const auto &[name, contents] : files)
                        QVERIFY2(writeFile(crashed.filePath(QFile::decodeName(name)), contents),
                                 qPrintable(where));
                    ++states;

                    const auto load = loadFolder(crashed.path());
                    QVERIFY2(load->done && !load->error, qPrintable(where + u": "_s + describe(load->error)));
                    const bool isOld = firstDifference(oldNotes, *load->value).isEmpty();
                    const bool isNew = firstDifference(newNotes, *load->value).isEmpty();
                    QVERIFY2(isOld || isNew, qPrintable(where + u": neither document"_s));
                    loadedOld += isOld ? 1 : 0;
                    loadedNew += isNew ? 1 : 0;
                    // Nothing else in the folder is lost.
                    QFile window(crashed.filePath(u"window.ini"_s));
                    QVERIFY2(window.open(QIODevice::ReadOnly) && window.readAll() == windowState,
                             qPrintable(where));

                    // The next save after the crash works and clears what the crash left.
                    if (unsynced == Unsynced::Kept) {
                        QCOMPARE(describe(saveInto(crashed.path(), oldNotes)), u"none"_s);
                        const QStringList left = QDir(crashed.path()).entryList(QDir::Files | QDir::Hidden);
                        QCOMPARE(left, (QStringList{u"preferences.json"_s, u"preferences.json.lock"_s,
                                                    u"window.ini"_s}));
                    }
                }
            }
        }
        qInfo("%d crash states of %zu operations: %d loaded the old document, %d the new one", states,
              operations.size(), loadedOld, loadedNew);
        QVERIFY(loadedOld > 0);
        QVERIFY(loadedNew > 0);
        // After the whole save, with the folder flushed, only the new document can be there,
        // whatever became of data the save did not sync.
        FolderModel done = before;
        for (const Operation &operation : operations)
            done.apply(operation);
        QCOMPARE(done.pendingFolderChanges(), 0);
        for (const Unsynced unsynced : unsyncedOutcomes) {
            QTemporaryDir crashed;
            QVERIFY(crashed.isValid());
            for (const auto &[name, contents] : done.afterCrash(0, unsynced))
                QVERIFY(writeFile(crashed.filePath(QFile::decodeName(name)), contents));
            const auto load = loadFolder(crashed.path());
            QVERIFY2(load->done && !load->error, qPrintable(describe(load->error)));
            QCOMPARE(firstDifference(newNotes, *load->value), QString());
        }
    }
};

QTEST_GUILESS_MAIN(TestSaveCrashStates)
#include "tst_save_crash_states.moc"
