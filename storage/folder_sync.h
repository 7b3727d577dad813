#pragma once

#include <QString>

namespace storage::detail {

// Writes the folder's entries through to the disk, so that a file renamed into it is found under
// its new name after a power cut. False when the folder cannot be opened or flushed.
[[nodiscard]] bool syncFolder(const QString &path);

} // namespace storage::detail
