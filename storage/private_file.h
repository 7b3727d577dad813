#pragma once

#include <QString>

namespace storage::detail {

// Creates the missing folders on the way to path, each accessible by its owner only, and then an
// empty file at path with mode 0600, so that the notes are never readable by other users, not even
// for the moment between creating the file and restricting it. Existing folders and files are left
// as they are. A failure is not reported here: the write that follows reports it.
void createPrivateFile(const QString &path);

} // namespace storage::detail
