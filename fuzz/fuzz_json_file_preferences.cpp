// Whatever bytes the preferences file holds, the reader takes them or refuses them and never
// crashes, and it judges them as QJsonDocument does: it refuses exactly what QJsonDocument cannot
// read as an object (an empty file holds no entries), and the entries it reads are QJsonDocument's.
// What it reads it writes again byte for byte as QJsonDocument writes it, and reads that back as
// QJsonDocument does. The
// store on such a file never writes over a file it refused, and a file it read takes a write that
// reads back.

#include "storage/json_file_preferences.h"
#include "storage/json_file_preferences_format.h"
#include "storage/storage_error.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

const QString prefix = QStringLiteral("preferences/");
const QString key = QStringLiteral("quillmere.fuzz");
const QString value = QStringLiteral("{\"schemaVersion\":1,\"notes\":[]} 메모");

void check(bool condition) {
    if (!condition) std::abort();
}

// Every write flushes the disk several times. In a memory-backed folder, where the system has one,
// that costs nothing, and the fuzzer runs several times faster.
QString scratchRoot() {
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    return memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
}

const QTemporaryDir &folder() {
    static const QTemporaryDir dir(scratchRoot() + QStringLiteral("/fuzz_json_file_preferences-XXXXXX"));
    check(dir.isValid());
    return dir;
}

QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool written(storage::JsonFilePreferences &store) {
    try {
        return store.setString(prefix + key, value);
    } catch (const storage::StorageError &) {
        return false;
    }
}

void checkAgainstQJsonDocument(const QByteArray &bytes, const std::optional<QVariantMap> &read) {
    if (bytes.isEmpty()) {
        check(read && read->isEmpty());
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    const bool readable = error.error == QJsonParseError::NoError && document.isObject();
    check(read.has_value() == readable);
    if (!read) return;
    check(*read == document.object().toVariantMap());
    const QByteArray again = storage::detail::formatPreferencesJson(*read);
    check(again == QJsonDocument(QJsonObject::fromVariantMap(*read)).toJson(QJsonDocument::Indented));
    // Read back as QJsonDocument reads it back: the same entries, except that a string that begins
    // with U+FEFF loses it, as it always did (it is written as it is and read as a byte-order mark).
    check(storage::detail::parsePreferencesJson(again) ==
          QJsonDocument::fromJson(again).object().toVariantMap());
}

void checkStore(const QByteArray &bytes, bool readable) {
    static quint64 inputs = 0;
    const QString path = folder().filePath(QStringLiteral("%1.json").arg(++inputs));
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    storage::JsonFilePreferences store(path);
    if (readable) {
        check(written(store));
        check(storage::JsonFilePreferences(path).readAll(prefix).value(key) == value);
    } else {
        check(!written(store));
        check(contents(path) == bytes);
    }
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".lock"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QVariantMap> read = storage::detail::parsePreferencesJson(bytes);
    checkAgainstQJsonDocument(bytes, read);
    checkStore(bytes, read.has_value());
    return 0;
}
