// Whatever bytes the settings file holds, the store reads them or refuses them with StorageError,
// and never crashes. A file it refused is never written over: a write refuses as well and leaves
// every byte as it was. A file it read takes a write, which reads back.

#include "storage/settings_system_preferences.h"
#include "storage/storage_error.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    static const QTemporaryDir dir(scratchRoot() + QStringLiteral("/fuzz_settings_file-XXXXXX"));
    check(dir.isValid());
    return dir;
}

QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool written(storage::SettingsSystemPreferences &store) {
    try {
        return store.setString(prefix + key, value);
    } catch (const storage::StorageError &) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // A file name of its own for every input: QSettings keeps what it read of a file by name and
    // takes the file for unchanged while its size and modification time are.
    static quint64 inputs = 0;
    const QString path = folder().filePath(QStringLiteral("%1.json").arg(++inputs));
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }

    storage::SettingsSystemPreferences store(path);
    bool readable = true;
    try {
        (void)store.readAll(prefix);
    } catch (const storage::StorageError &) {
        readable = false;
    }

    if (readable) {
        check(written(store));
        check(storage::SettingsSystemPreferences(path).readAll(prefix).value(key) == value);
    } else {
        check(!written(store));
        check(contents(path) == bytes);
    }
    QFile::remove(path);
    return 0;
}
