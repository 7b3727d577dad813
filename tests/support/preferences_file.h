#pragma once

#include "storage/file_operations.h"
#include "storage/json_file_preferences.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace testsupport {

// Starts the shared preferences afresh over the preferences file at `file`, as a new process would,
// with `operations` carrying out its file operations (the system's when none), and returns that
// backend.
std::shared_ptr<storage::JsonFilePreferences> useFileStore(const QString &file,
                                                           storage::FileOperations *operations = nullptr);

// Writes the bytes as the whole file, past the store; false when that failed.
[[nodiscard]] bool writeFile(const QString &path, const QByteArray &bytes);

} // namespace testsupport
