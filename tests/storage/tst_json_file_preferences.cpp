#include "note_comparison.h"
#include "preferences_file.h"
#include "qsettings_json_format.h"
#include "stderr_capture.h"
#include "task_runner.h"

#include "note_fixtures.h"
#include "notes/notes.h"
#include "storage/current_user_system_preferences.h"
#include "storage/file_operations.h"
#include "storage/json_file_preferences.h"
#include "storage/json_file_preferences_format.h"
#include "storage/preferences.h"
#include "storage/preferences_note_store.h"
#include "storage/storage_error.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

using storage::JsonFilePreferences;
using storage::PreferencesNoteStore;
using testsupport::describe;
using testsupport::firstDifference;
using testsupport::loadNotes;
using testsupport::saveNotes;
using testsupport::start;
using testsupport::storageError;
using testsupport::useFileStore;
using testsupport::validationError;
using testsupport::waitFor;
using testsupport::writeFile;

namespace {

const QString prefix = QString::fromUtf16(storage::preferencesNamePrefix);
const QString entryName = prefix + QString::fromUtf16(storage::notesPreferenceKey);

QByteArray readBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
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
    return {fixtures::makeNote(u"n1"_s, u"회의, 메모; \"인용\""_s, 5, u"첫 줄\n둘째 줄\t탭 \\ 백슬래시 😀"_s,
                               u"https://example.com/a,b?q=%22x%22&r=1;2"_s),
            fixtures::makeNote(u"n2"_s, u"@ByteArray(abc)"_s, 7, u"@Variant(x)"_s)};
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

// A save's file operations as the system carries them out, except the one asked to fail: with
// errno, after letting `acceptedBytes` bytes of the file's data through when it is a write.
class FailingOperations final : public storage::FileOperations {
public:
    enum class Step { Create, Write, Fsync, Rename, SyncFolder };

    FailingOperations(Step step, int error, qint64 acceptedBytes = 0)
        : m_step(step)
        , m_error(error)
        , m_acceptedBytes(acceptedBytes) {}

    int createTemporary(QByteArray &pathTemplate) override {
        if (m_step == Step::Create) return failWith(-1);
        return FileOperations::createTemporary(pathTemplate);
    }
    ssize_t write(int descriptor, const char *data, size_t size) override {
        if (m_step != Step::Write) return FileOperations::write(descriptor, data, size);
        if (m_acceptedBytes <= 0) return failWith(-1);
        const ssize_t written =
            FileOperations::write(descriptor, data, std::min(size, size_t(m_acceptedBytes)));
        if (written > 0) m_acceptedBytes -= written;
        return written;
    }
    int fsync(int descriptor) override {
        return m_step == Step::Fsync ? failWith(-1) : FileOperations::fsync(descriptor);
    }
    int rename(const QByteArray &from, const QByteArray &to) override {
        return m_step == Step::Rename ? failWith(-1) : FileOperations::rename(from, to);
    }
    int syncFolder(const QByteArray &path) override {
        return m_step == Step::SyncFolder ? failWith(-1) : FileOperations::syncFolder(path);
    }

private:
    int failWith(int result) {
        errno = m_error;
        return result;
    }

    Step m_step;
    int m_error;
    qint64 m_acceptedBytes;
};

QString fixturePath(const QString &name) {
    return QFINDTESTDATA(u"fixtures/"_s + name);
}

} // namespace

Q_DECLARE_METATYPE(FailingOperations::Step)

// A JSON text nested `levels` deep in arrays, as the value of one entry.
QByteArray nestedValue(int levels) {
    return "{\"" + entryName.toUtf8() + "\": " + QByteArray(levels, '[') + QByteArray(levels, ']') + "}";
}

class TestJsonFilePreferences : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::shared_ptr<JsonFilePreferences> m_system;
    PreferencesNoteStore m_store;
    int m_files = 0;

    QStringList folderEntries() const {
        return QDir(QFileInfo(m_path).path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // What a write leaves: the file and the writers' lock, which stays.
    static QStringList writtenEntries() { return {u"preferences.json"_s, u"preferences.json.lock"_s}; }

    // As a fresh process would: a new shared instance over a new backend object on the same file.
    void restart(storage::FileOperations *operations = nullptr) {
        m_system = useFileStore(m_path, operations);
    }

    // Loads and names what is wrong with the result: the load's error, or the first difference from
    // `expected`; empty when this process loads exactly `expected`.
    QString loadMismatch(const notes::NoteList &expected) {
        const auto load = loadNotes(m_store);
        const QString error = describe(load->error);
        if (error != u"none"_s) return u"load failed: "_s + error;
        return firstDifference(expected, *load->value);
    }

    // After a refused save of other notes over fixtures::smallNotes(), stored as `before`: the file
    // is whole, nothing is left beside it, and neither this process nor a fresh one sees the refused
    // document.
    void checkSmallNotesKept(const QByteArray &before) {
        QCOMPARE(readBytes(m_path), before);
        QCOMPARE(folderEntries(), writtenEntries());
        QCOMPARE(loadMismatch(fixtures::smallNotes()), QString());
        restart();
        QCOMPARE(loadMismatch(fixtures::smallNotes()), QString());
    }

    // A file of its own for every call, holding the bytes.
    QString scratchFile(const QByteArray &bytes) {
        const QString path = m_dir->filePath(QStringLiteral("scratch-%1.json").arg(++m_files));
        return writeFile(path, bytes) ? path : QString();
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(u"config/Quillmere/preferences.json"_s);
        restart();
    }

    void roundTripsText_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("notes document") << notes::exportNotesJson(awkwardNotes());
        QTest::newRow("empty text") << QString(u""_s);
        QTest::newRow("raw line breaks, tabs, quotes, backslashes")
            << u"줄 하나\r\n줄 둘\t\"따옴표\" \\ \\\\ , ; = [section] #"_s;
        QTest::newRow("INI type markers") << u"@ByteArray(abc), @Variant(\\0\\0), @Invalid()"_s;
        QTest::newRow("spaces around") << u"  앞뒤 공백  "_s;
        QTest::newRow("control characters, lone surrogates, emoji")
            << QString(u"\u0001\u001f\u007f "_s + QChar(0xD800) + u"x"_s + QChar(0xDC00) + u"😀"_s);
    }

    // Written by this store, read by this store, by QJsonDocument and by the QSettings-based store
    // before it, which must keep reading what this one writes.
    void roundTripsText() {
        QFETCH(QString, value);
        QVERIFY(m_system->setString(prefix + u"key"_s, value));

        const QVariantHash read = JsonFilePreferences(m_path).readAll(prefix);
        QCOMPARE(read.value(u"key"_s).typeId(), QMetaType::QString);
        QCOMPARE(read.value(u"key"_s).toString(), value);
        const QJsonObject onDisk = QJsonDocument::fromJson(readBytes(m_path)).object();
        QCOMPARE(onDisk.value(prefix + u"key"_s).toString(), value);
        const auto before = qsettingsoracle::readThroughQSettings(scratchFile(readBytes(m_path)));
        QVERIFY(before);
        QCOMPARE(before->value(prefix + u"key"_s).toString(), value);
    }

    void readAllTakesOnlyPrefixedEntries() {
        QVERIFY(QDir().mkpath(QFileInfo(m_path).path()));
        QVERIFY(writeFile(m_path,
                          "{\"preferences/a\": \"1\", \"preferences/sub/b\": \"2\", \"other/c\": \"3\", "
                          "\"preferencesX\": \"4\", \"a\": \"5\"}"));
        const QVariantHash read = m_system->readAll(prefix);
        QCOMPARE(read, (QVariantHash{{u"a"_s, u"1"_s}, {u"sub/b"_s, u"2"_s}}));
    }

    // A store as the QSettings-based version left it reads unchanged, and the first write keeps its
    // format and its other entries, byte for byte.
    void readsAFileWrittenByThePreviousVersion() {
        const QString fixture = fixturePath(u"preferences_written_by_qsettings.json"_s);
        QVERIFY(!fixture.isEmpty());
        const QByteArray written = readBytes(fixture);
        QVERIFY(QDir().mkpath(QFileInfo(m_path).path()) && writeFile(m_path, written));

        const QVariantHash read = m_system->readAll(prefix);
        QCOMPARE(read.keys().size(), 2);
        QCOMPARE(read.value(u"other"_s).toString(),
                 QString(u"줄 하나\r\n\"따옴표\" \u0001 "_s + QChar(0xD800) + u"x"_s));
        const auto load = loadNotes(m_store);
        QCOMPARE(describe(load->error), u"none"_s);
        QCOMPARE(load->value->size(), 2);
        QCOMPARE(load->value->at(0).title(), u"회의, 메모; \"인용\""_s);
        QCOMPARE(load->value->at(0).body(), QString(u"첫 줄\n둘째 줄\t탭 \\ 백슬래시 😀 "_s + QChar(0xDC00)));
        QCOMPARE(notes::exportNotesJson(*load->value), read.value(u"quillmere.schema1"_s).toString());

        QVERIFY(m_system->setString(entryName, read.value(u"quillmere.schema1"_s).toString()));
        QCOMPARE(readBytes(m_path), written);
    }

    // Every file is judged as the QSettings-based store judged it: refused where it was refused,
    // and otherwise read into the same entries. Where QSettings changed names, that is said here.
    void judgesFilesAsThePreviousVersion_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("sameEntries");
        const QByteArray entry = "\"" + entryName.toUtf8() + "\"";
        QTest::newRow("empty file") << QByteArray() << true << true;
        QTest::newRow("empty object") << QByteArray("{}") << true << true;
        QTest::newRow("white space only") << QByteArray(" \n\t ") << false << true;
        QTest::newRow("byte-order mark, then an object")
            << QByteArray("\xEF\xBB\xBF{\"a\": \"1\"}") << true << true;
        QTest::newRow("byte-order mark inside a name") << QByteArray("{ \"\xEF\xBB\xBF"
                                                                     "a\": \"\xEF\xBB\xBF\"\n}\n")
                                                       << true << true;
        // Names that read alike once a leading mark is dropped: the one later in code-point order,
        // the mark included, wins, wherever it stands in the file.
        QTest::newRow("name with a mark, then without") << QByteArray("{\"\xEF\xBB\xBF"
                                                                      "a\": \"1\", \"a\": \"2\"}")
                                                        << true << true;
        QTest::newRow("name without a mark, then with") << QByteArray("{\"a\": \"1\", \"\xEF\xBB\xBF"
                                                                      "a\": \"2\"}")
                                                        << true << true;
        QTest::newRow("name above U+FEFF, with a mark and without")
            << QByteArray("{\"\xEF\xBB\xBF\xEF\xBD\x81\": \"1\", \"\xEF\xBD\x81\": \"2\"}") << true << true;
        QTest::newRow("name beyond U+FFFF, with a mark and without")
            << QByteArray("{\"\xEF\xBB\xBF\xF0\x9F\x98\x80\": \"1\", \"\xF0\x9F\x98\x80\": \"2\"}") << true
            << true;
        // An escape keeps the mark: the same name written twice, the last form decides.
        QTest::newRow("name with a mark, escaped then not")
            << QByteArray("{\"\xEF\xBB\xBF\\u0061\": \"1\", \"\xEF\xBB\xBF"
                          "a\": \"2\"}")
            << true << true;
        QTest::newRow("name with a mark, not escaped then escaped")
            << QByteArray("{\"\xEF\xBB\xBF"
                          "a\": \"1\", \"\xEF\xBB\xBF\\u0061\": \"2\"}")
            << true << true;
        QTest::newRow("byte-order mark inside a value") << QByteArray("{\"a\": \"b\xEF\xBB\xBF"
                                                                      "c\"}")
                                                        << true << true;
        QTest::newRow("byte-order mark before an escape")
            << QByteArray("{\"a\": \"\xEF\xBB\xBF\\n\"}") << true << true;
        QTest::newRow("byte-order mark before a line feed")
            << QByteArray("{\"a\": \"\xEF\xBB\xBF\n\"}") << true << true;
        QTest::newRow("two byte-order marks")
            << QByteArray("{\"a\": \"\xEF\xBB\xBF\xEF\xBB\xBF\"}") << true << true;
        QTest::newRow("byte-order mark alone") << QByteArray("\xEF\xBB\xBF") << false << true;
        QTest::newRow("two byte-order marks, then an object")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF{\"a\": \"1\"}") << false << true;
        QTest::newRow("written form")
            << QByteArray("{\n    " + entry + ": \"{}\",\n    \"x\": \"y\"\n}\n") << true << true;
        QTest::newRow("truncated") << QByteArray("{" + entry + ": \"{\\\"schemaV") << false << true;
        QTest::newRow("truncated after a member") << QByteArray("{" + entry + ": \"x\",") << false << true;
        QTest::newRow("garbage") << QByteArray("\x13\x37garbage\xff") << false << true;
        QTest::newRow("garbage after the object") << QByteArray("{} x") << false << true;
        QTest::newRow("two objects") << QByteArray("{}{}") << false << true;
        QTest::newRow("array") << QByteArray("[]") << false << true;
        QTest::newRow("string") << QByteArray("\"{}\"") << false << true;
        QTest::newRow("number") << QByteArray("1") << false << true;
        QTest::newRow("null") << QByteArray("null") << false << true;
        QTest::newRow("value: number") << QByteArray("{" + entry + ": 1.5e3}") << true << true;
        QTest::newRow("value: negative zero") << QByteArray("{" + entry + ": -0}") << true << true;
        QTest::newRow("value: number too large") << QByteArray("{" + entry + ": 1e999}") << false << true;
        QTest::newRow("value: leading zero") << QByteArray("{" + entry + ": 01}") << false << true;
        QTest::newRow("value: bare minus") << QByteArray("{" + entry + ": -}") << false << true;
        QTest::newRow("value: fraction without digits") << QByteArray("{" + entry + ": 1.}") << true << true;
        QTest::newRow("value: object") << QByteArray("{" + entry + ": {\"a\": [1, \"}\"]}}") << true << true;
        QTest::newRow("value: array") << QByteArray("{" + entry + ": [\"x\", true, null]}") << true << true;
        QTest::newRow("value: true") << QByteArray("{" + entry + ": true}") << true << true;
        QTest::newRow("value: null") << QByteArray("{" + entry + ": null}") << true << true;
        QTest::newRow("value: misspelt literal") << QByteArray("{" + entry + ": tru}") << false << true;
        QTest::newRow("value: unclosed array") << QByteArray("{" + entry + ": [1, 2}") << false << true;
        QTest::newRow("nested 1023 deep") << nestedValue(1023) << true << true;
        QTest::newRow("nested 1024 deep") << nestedValue(1024) << false << true;
        QTest::newRow("duplicate names")
            << QByteArray("{" + entry + ": \"1\", " + entry + ": \"2\"}") << true << true;
        QTest::newRow("duplicate names, string then number")
            << QByteArray("{" + entry + ": \"1\", " + entry + ": 2}") << true << true;
        QTest::newRow("invalid UTF-8 in a value")
            << QByteArray("{" + entry + ": \"a\xC3\x28\"}") << false << true;
        QTest::newRow("invalid UTF-8 in a name") << QByteArray("{\"\xFF\": \"a\"}") << false << true;
        QTest::newRow("overlong UTF-8") << QByteArray("{" + entry + ": \"\xC0\xAF\"}") << false << true;
        QTest::newRow("UTF-8 of a surrogate")
            << QByteArray("{" + entry + ": \"\xED\xA0\x80\"}") << false << true;
        QTest::newRow("Hangul and emoji")
            << QByteArray("{" + entry + ": \"메모 \xF0\x9F\x98\x80\"}") << true << true;
        QTest::newRow("raw line feed in a string") << QByteArray("{" + entry + ": \"a\nb\"}") << true << true;
        QTest::newRow("raw tab in a name") << QByteArray("{\"a\tb\": \"c\"}") << true << true;
        QTest::newRow("raw NUL in a string") << QByteArray("{\"a\": \"b\0c\"}", 12) << true << true;
        QTest::newRow("escaped raw line feed") << QByteArray("{" + entry + ": \"a\\\nb\"}") << true << true;
        QTest::newRow("raw DEL in a string") << QByteArray("{" + entry + ": \"a\x7f\"}") << true << true;
        QTest::newRow("escapes") << QByteArray("{" + entry +
                                               ": \"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\uAC00\"}")
                                 << true << true;
        QTest::newRow("escaped NUL") << QByteArray("{" + entry + ": \"a\\u0000b\"}") << true << true;
        QTest::newRow("escaped lone surrogate")
            << QByteArray("{" + entry + ": \"\\ud800x\\udc00\"}") << true << true;
        QTest::newRow("escaped surrogate pair")
            << QByteArray("{" + entry + ": \"\\ud83d\\ude00\"}") << true << true;
        QTest::newRow("unknown escape") << QByteArray("{" + entry + ": \"\\x41\\q\"}") << true << true;
        QTest::newRow("escaped byte that is no UTF-8") << QByteArray("{" + entry +
                                                                     ": \"a\\\x96"
                                                                     "b\\\xEA\"}")
                                                       << true << true;
        QTest::newRow("escaped byte that is no UTF-8, outside a string")
            << QByteArray("{\\\x96\"a\": \"b\"}") << false << true;
        QTest::newRow("escaped backslash, then a byte that is no UTF-8")
            << QByteArray("{" + entry + ": \"a\\\\\x96\"}") << false << true;
        QTest::newRow("escaped Hangul letter") << QByteArray("{" + entry + ": \"\\가\"}") << false << true;
        // The one intended difference: QSettings listed a name with a leading, trailing or doubled
        // slash but gave no value for it, because it looks names up with the slashes folded. Such
        // names are read here as written, with their values. No version ever wrote one.
        QTest::newRow("names with stray slashes")
            << QByteArray("{\"/a//b/\": \"1\", \"a\\\\b\": \"2\"}") << true << false;
        QTest::newRow("short \\u escape") << QByteArray("{" + entry + ": \"\\u12\"}") << false << true;
        QTest::newRow("\\u escape with a non-hex digit")
            << QByteArray("{" + entry + ": \"\\u12g4\"}") << false << true;
        QTest::newRow("trailing comma") << QByteArray("{" + entry + ": \"a\",}") << false << true;
        QTest::newRow("missing comma") << QByteArray("{\"a\": \"1\" \"b\": \"2\"}") << false << true;
        QTest::newRow("missing colon") << QByteArray("{\"a\" \"1\"}") << false << true;
        QTest::newRow("single quotes") << QByteArray("{'a': 'b'}") << false << true;
        QTest::newRow("unquoted name") << QByteArray("{a: \"b\"}") << false << true;
        QTest::newRow("name of another type") << QByteArray("{1: \"b\"}") << false << true;
        QTest::newRow("NUL byte after the object") << QByteArray("{}\0", 3) << false << true;
        QTest::newRow("carriage returns around")
            << QByteArray("\r\n{\r\n\"a\"\r\n:\r\n\"b\"\r\n}\r\n") << true << true;
    }

    void judgesFilesAsThePreviousVersion() {
        QFETCH(QByteArray, file);
        QFETCH(bool, readable);
        QFETCH(bool, sameEntries);
        const std::optional<QVariantMap> before = qsettingsoracle::readThroughQSettings(scratchFile(file));
        const std::optional<QVariantMap> now = storage::detail::parsePreferencesJson(file);
        QCOMPARE(before.has_value(), readable);
        QCOMPARE(now.has_value(), readable);
        if (readable && sameEntries) QCOMPARE(*now, *before);
        if (!sameEntries) {
            QVERIFY(*now != *before);
            QCOMPARE(now->keys(), before->keys());
        }

        // The store gives the same answer: the entries, or the error, and no write over the file.
        QVERIFY(QDir().mkpath(QFileInfo(m_path).path()) && writeFile(m_path, file));
        QVariantHash entries;
        QString error = u"none"_s;
        try {
            entries = m_system->readAll(QString());
        } catch (const storage::StorageError &failure) {
            error = failure.message();
        }
        QCOMPARE(error,
                 readable ? u"none"_s : QString::fromUtf16(storage::systemPreferencesFormatErrorMessage));
        if (readable) {
            QCOMPARE(entries.size(), now->size());
            QVERIFY(m_system->setString(u"added"_s, u"1"_s));
        } else {
            QVERIFY_THROWS_EXCEPTION(storage::StorageError, (void)m_system->setString(u"added"_s, u"1"_s));
            QCOMPARE(readBytes(m_path), file);
        }
    }

    // Byte for byte what QSettings wrote through QJsonDocument, for the same entries.
    void writesAsThePreviousVersion_data() {
        QTest::addColumn<QVariantMap>("entries");
        QTest::newRow("none") << QVariantMap();
        QTest::newRow("one") << QVariantMap{{entryName, notes::exportNotesJson(awkwardNotes())}};
        QTest::newRow("several, Hangul names")
            << QVariantMap{{u"b"_s, u"2"_s}, {u"a"_s, u""_s}, {u"메모/키"_s, u"값"_s}, {u"Z"_s, u"z"_s}};
        QTest::newRow("every character class")
            << QVariantMap{{u"k"_s, QString(u"\u0000\u0001\b\f\n\r\t\u001f \"\\/\u007f\u0080\uffff"_s +
                                            QChar(0xD800) + QChar(0xDFFF) + u"😀"_s)}};
        QTest::newRow("names around the surrogates")
            << QVariantMap{{u"\uffff"_s, u"1"_s}, {u"😀"_s, u"2"_s}, {u"\ue000"_s, u"3"_s}, {u"é"_s, u"4"_s}};
        QTest::newRow("a value of another type")
            << QVariantMap{{u"a"_s, u"1"_s}, {u"n"_s, QVariantList{1.5, true, u"x"_s}}};
    }

    void writesAsThePreviousVersion() {
        QFETCH(QVariantMap, entries);
        const QByteArray written = storage::detail::formatPreferencesJson(entries);
        QCOMPARE(written,
                 QJsonDocument(QJsonObject::fromVariantMap(entries)).toJson(QJsonDocument::Indented));
        QVERIFY(storage::detail::parsePreferencesJson(written) == entries);
    }

    void saveThenLoadAcrossInstances() {
        QCOMPARE(describe(saveNotes(m_store, awkwardNotes())), u"none"_s);
        restart();
        QCOMPARE(loadMismatch(awkwardNotes()), QString());
    }

    // A file that another writer replaced, or that was rewritten in place at the same size, is read
    // again: the read is skipped only for the very file this object last read or wrote.
    void changedFileIsReadAgain_data() {
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("replaced by another writer") << false;
        QTest::newRow("rewritten in place, same size") << true;
    }

    void changedFileIsReadAgain() {
        QFETCH(bool, inPlace);
        QVERIFY(m_system->setString(prefix + u"key"_s, u"first"_s));
        QCOMPARE(m_system->readAll(prefix).value(u"key"_s).toString(), u"first"_s);
        if (inPlace) {
            QByteArray bytes = readBytes(m_path);
            bytes.replace("first", "other");
            QFile file(m_path);
            QVERIFY(file.open(QIODevice::ReadWrite) && file.write(bytes) == bytes.size());
        } else {
            QVERIFY(JsonFilePreferences(m_path).setString(prefix + u"key"_s, u"other"_s));
        }
        QCOMPARE(m_system->readAll(prefix).value(u"key"_s).toString(), u"other"_s);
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
        QVERIFY(writeFile(m_path, file));

        const auto load = loadNotes(m_store);
        QCOMPARE(describe(load->error), storageError(storage::valueNotStringMessage));
        QCOMPARE(readBytes(m_path), file);
    }

    void damagedDocumentIsLeftUntouched_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("error");
        QTest::newRow("not JSON") << u"{\"schemaVersion\":1,\"notes\":["_s
                                  << validationError(notes::messages::invalidJson);
        QTest::newRow("schema version 2")
            << u"{\"schemaVersion\":2,\"notes\":[]}"_s << validationError(notes::messages::wrongRoot);
    }

    void damagedDocumentIsLeftUntouched() {
        QFETCH(QString, document);
        QFETCH(QString, error);
        QVERIFY(m_system->setString(entryName, document));
        const QByteArray before = readBytes(m_path);

        restart();
        const auto load = loadNotes(m_store);
        QCOMPARE(describe(load->error), error);
        QCOMPARE(readBytes(m_path), before);
    }

    void unreadableStoreIsNeitherReadNorOverwritten_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("error");
        QTest::newRow("truncated JSON") << QByteArray("{\"preferences/quillmere.schema1\": \"{\\\"schemaV")
                                        << storageError(storage::systemPreferencesFormatErrorMessage);
        QTest::newRow("JSON array") << QByteArray("[]")
                                    << storageError(storage::systemPreferencesFormatErrorMessage);
        QTest::newRow("garbage") << QByteArray("\x01\x02 not JSON \xff")
                                 << storageError(storage::systemPreferencesFormatErrorMessage);
        QTest::newRow("invalid UTF-8 in the notes")
            << QByteArray("{\"preferences/quillmere.schema1\": \"\xC3\x28\"}")
            << storageError(storage::systemPreferencesFormatErrorMessage);
        QTest::newRow("a folder in place of the file")
            << QByteArray() << storageError(storage::systemPreferencesReadFailedMessage);
    }

    void unreadableStoreIsNeitherReadNorOverwritten() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, error);
        if (contents.isEmpty())
            QVERIFY(QDir().mkpath(m_path));
        else
            QVERIFY(QDir().mkpath(QFileInfo(m_path).path()) && writeFile(m_path, contents));

        const auto load = loadNotes(m_store);
        QCOMPARE(describe(load->error), error);

        // Writing would drop whatever the file holds besides the notes: refused as well.
        QVERIFY(describe(saveNotes(m_store, fixtures::smallNotes())).startsWith(u"StorageError: "_s));
        if (!contents.isEmpty()) QCOMPARE(readBytes(m_path), contents);

        // Asking again in the same process, as the retry button does, meets the same error.
        const auto retry = loadNotes(m_store);
        QCOMPARE(describe(retry->error), error);
    }

    void newFileAndFoldersAreReadableByTheOwnerOnly() {
        const mode_t previousMask = ::umask(0);
        const auto restoreMask = qScopeGuard([previousMask] { ::umask(previousMask); });

        QCOMPARE(describe(saveNotes(m_store, fixtures::smallNotes())), u"none"_s);
        const FileStatus first = status(m_path);
        QCOMPARE(first.mode, mode_t(0600));
        QCOMPARE(status(m_path + u".lock"_s).mode, mode_t(0600));
        QCOMPARE(status(QFileInfo(m_path).path()).mode, mode_t(0700));
        QCOMPARE(status(m_dir->filePath(u"config"_s)).mode, mode_t(0700));
        // The store leaves the process's umask as it found it.
        QCOMPARE(::umask(0), mode_t(0));

        QCOMPARE(describe(saveNotes(m_store, awkwardNotes())), u"none"_s);
        const FileStatus second = status(m_path);
        QCOMPARE(second.mode, mode_t(0600));
        // Replaced by a new file rather than rewritten in place, which a crash could leave half done.
        QVERIFY(second.inode != first.inode);
        QCOMPARE(folderEntries(), writtenEntries());
    }

    void failedWriteLeavesThePreviousFile() {
        QCOMPARE(describe(saveNotes(m_store, fixtures::smallNotes())), u"none"_s);
        const QByteArray before = readBytes(m_path);
        {
            FileSizeLimit limit(64 * 1024);
            QVERIFY(limit.active());
            QCOMPARE(describe(saveNotes(m_store, fixtures::largeNotes())),
                     storageError(storage::systemPreferencesWriteFailedMessage));
        }
        checkSmallNotesKept(before);
        if (QTest::currentTestFailed()) return;

        // The next write stores its own document, not the refused one.
        QCOMPARE(describe(saveNotes(m_store, awkwardNotes())), u"none"_s);
        restart();
        QCOMPARE(loadMismatch(awkwardNotes()), QString());
    }

    // What the system can refuse during a save (the process runs as any user, root included, so a
    // read-only folder and a full disk are made by the file operations here): the save fails with
    // the store's error, the previous file stays whole, nothing is left beside it, and this process
    // and a fresh one both load the previous notes.
    void failedFileOperationLeavesThePreviousFile_data() {
        QTest::addColumn<FailingOperations::Step>("step");
        QTest::addColumn<int>("error");
        QTest::addColumn<qint64>("acceptedBytes");
        using Step = FailingOperations::Step;
        QTest::newRow("read-only folder") << Step::Create << EACCES << qint64(0);
        QTest::newRow("read-only file system") << Step::Create << EROFS << qint64(0);
        QTest::newRow("disk full at the first byte") << Step::Write << ENOSPC << qint64(0);
        QTest::newRow("disk full part-way") << Step::Write << ENOSPC << qint64(100000);
        QTest::newRow("file too large part-way") << Step::Write << EFBIG << qint64(4096);
        QTest::newRow("flush fails") << Step::Fsync << EIO << qint64(0);
        QTest::newRow("rename refused") << Step::Rename << EACCES << qint64(0);
    }

    void failedFileOperationLeavesThePreviousFile() {
        QFETCH(FailingOperations::Step, step);
        QFETCH(int, error);
        QFETCH(qint64, acceptedBytes);
        QCOMPARE(describe(saveNotes(m_store, fixtures::smallNotes())), u"none"_s);
        const QByteArray before = readBytes(m_path);

        FailingOperations failing(step, error, acceptedBytes);
        restart(&failing);
        QCOMPARE(describe(saveNotes(m_store, fixtures::largeNotes())),
                 storageError(storage::systemPreferencesWriteFailedMessage));
        checkSmallNotesKept(before);
    }

    // A folder that cannot be flushed after the rename does not fail the save (the new document is
    // in place and every reader sees it), but it is reported in the store's logging category.
    void unflushedFolderIsReportedNotFailed() {
        FailingOperations failing(FailingOperations::Step::SyncFolder, EIO);
        restart(&failing);
        testsupport::StderrCapture stderrLines;
        QCOMPARE(describe(saveNotes(m_store, fixtures::largeNotes())), u"none"_s);
        const QStringList reported = stderrLines.linesContaining(u"could not be flushed"_s);
        QCOMPARE(reported.size(), 1);
        QVERIFY2(reported[0].startsWith(u"quillmere.storage: the folder "_s), qPrintable(reported[0]));
        // The cause is the flush's own, not one left by what ran while the message was made.
        QVERIFY2(reported[0].contains(qt_error_string(EIO)), qPrintable(reported[0]));
        restart();
        QCOMPARE(loadMismatch(fixtures::largeNotes()), QString());
    }

    // What killed writers leave, of this version and of the QSettings-based one before it: the lock
    // file, with or without a dead writer's name in it, QLockFile's helper lock, and temporary files.
    // None of it holds the next save up; the temporary files go with it.
    void leftoversNeverHoldASave_data() {
        QTest::addColumn<QStringList>("leftovers");
        QTest::addColumn<QByteArray>("lockContents");
        QTest::newRow("empty lock file") << QStringList{} << QByteArray("");
        QTest::newRow("lock naming a dead writer")
            << QStringList{} << QByteArray("999999\nquillmere\nhost\n\n\n");
        QTest::newRow("helper lock and temporary files")
            << QStringList{u"preferences.json.lock.rmlock"_s, u"preferences.json.Ab12Cd"_s,
                           u"preferences.json.zzzzzz"_s}
            << QByteArray("1\nquillmere\n");
    }

    void leftoversNeverHoldASave() {
        QFETCH(QStringList, leftovers);
        QFETCH(QByteArray, lockContents);
        QCOMPARE(describe(saveNotes(m_store, fixtures::smallNotes())), u"none"_s);
        QVERIFY(writeFile(m_path + u".lock"_s, lockContents));
        const QString folder = QFileInfo(m_path).path() + u'/';
        for (const QString &name : leftovers)
            QVERIFY(writeFile(folder + name, "partial {\"notes\": ["));

        const auto save = start(m_store.save(awkwardNotes()));
        QVERIFY(waitFor(save));
        QCOMPARE(describe(save->error), u"none"_s);
        QStringList expected = writtenEntries();
        // Not a file of this store: left alone.
        if (leftovers.contains(u"preferences.json.lock.rmlock"_s))
            expected.append(u"preferences.json.lock.rmlock"_s);
        QCOMPARE(folderEntries(), expected);
        restart();
        QCOMPARE(loadMismatch(awkwardNotes()), QString());
    }

    // A writer that holds the lock holds every other save up until it is done, and that save then
    // writes on top of what the first one stored.
    void aLiveWriterHoldsTheSaveUntilDone() {
        QCOMPARE(describe(saveNotes(m_store, fixtures::smallNotes())), u"none"_s);
        const QByteArray before = readBytes(m_path);
        const int other = ::open(QFile::encodeName(m_path + u".lock"_s).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(other >= 0);
        const auto closeOther = qScopeGuard([other] { ::close(other); });
        QCOMPARE(::flock(other, LOCK_EX), 0);

        const auto save = start(m_store.save(awkwardNotes()));
        QTest::qWait(300);
        QVERIFY(!save->done);
        QCOMPARE(readBytes(m_path), before);

        QCOMPARE(::flock(other, LOCK_UN), 0);
        QVERIFY(waitFor(save));
        QCOMPARE(describe(save->error), u"none"_s);
        restart();
        QCOMPARE(loadMismatch(awkwardNotes()), QString());
    }

    void syncFolderReportsWhatItCannotFlush_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("flushed");
        QTest::newRow("the store's folder") << u"config/Quillmere"_s << true;
        QTest::newRow("a missing folder") << u"config/missing"_s << false;
        QTest::newRow("a file") << u"config/Quillmere/preferences.json"_s << false;
    }

    void syncFolderReportsWhatItCannotFlush() {
        QFETCH(QString, path);
        QFETCH(bool, flushed);
        QCOMPARE(describe(saveNotes(m_store, fixtures::smallNotes())), u"none"_s);
        QCOMPARE(storage::FileOperations::system().syncFolder(QFile::encodeName(m_dir->filePath(path))) == 0,
                 flushed);
    }

    void folderThatCannotBeCreated() {
        const QString blocked = QFileInfo(m_path).path();
        QVERIFY(QDir().mkpath(QFileInfo(blocked).path()) && writeFile(blocked, "not a folder"));

        QCOMPARE(describe(saveNotes(m_store, fixtures::smallNotes())),
                 storageError(storage::systemPreferencesWriteFailedMessage));
        const auto load = loadNotes(m_store);
        QCOMPARE(describe(load->error), u"none"_s);
        QVERIFY(load->value->isEmpty());
        QCOMPARE(readBytes(blocked), QByteArray("not a folder"));
    }

    void currentUserStoreFollowsXdgConfigHome() {
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        const auto restoreEnvironment = qScopeGuard([saved] { qputenv("XDG_CONFIG_HOME", saved); });
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath(u"xdg"_s)));

        QCOMPARE(JsonFilePreferences::currentUserFilePath(),
                 m_dir->filePath(u"xdg/Quillmere/preferences.json"_s));
        const auto system = storage::currentUserSystemPreferences();
        QVERIFY(system->setString(entryName, u"{}"_s));
        QVERIFY(QFileInfo::exists(m_dir->filePath(u"xdg/Quillmere/preferences.json"_s)));
    }
};

QTEST_GUILESS_MAIN(TestJsonFilePreferences)
#include "tst_json_file_preferences.moc"
