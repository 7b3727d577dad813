/*
 * Puts the shared preferences on a JSON file that a test chooses, and lets the test write that
 * file directly.
 */
#include "preferences_file.h"

#include "storage/preferences.h"

#include <QFile>

namespace testsupport {

std::shared_ptr<storage::JsonFilePreferences> useFileStore(const QString &file,
                                                           storage::FileOperations *operations) {
    storage::Preferences::resetForTesting();
    auto backend = std::make_shared<storage::JsonFilePreferences>(file, operations);
    storage::Preferences::installBackend(backend);
    return backend;
}

bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    // Opening write-only truncates the file, so no old bytes remain behind shorter content.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace testsupport
