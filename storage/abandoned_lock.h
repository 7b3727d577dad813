#pragma once

#include <QString>

#include <chrono>

namespace storage::detail {

enum class LockFileState {
    // No file at the path, or it was abandoned and is removed now.
    Gone,
    // A live writer holds it, or whether one does cannot be told: it stays.
    Held,
    // No writer holds it, but it is too young to tell a writer that is just creating it from one
    // that died doing so. It stays for now.
    Unclaimed,
};

// Removes a QLockFile lock file (the writers' lock or the helper that QLockFile takes while it
// removes a stale lock) when the writer that made it is gone. A live QLockFile keeps its file open
// under flock(2), so a file that nobody holds that way is left over, apart from the microseconds
// between its creation and the flock. It is removed when
// - it names a process on this machine that no longer runs, that runs another program (the process
//   number was reused), or that ran before the machine last started; or
// - it names no owner (the writer died between creating it and writing into it) and is older than
//   minimumAge.
// A file that names a live process of the same program stays, however old: age alone is no proof
// that its writer is gone. Removal happens under the flock, after checking that the path still
// refers to the file examined, so a lock that another writer created meanwhile is never removed.
[[nodiscard]] LockFileState removeLockFileIfAbandoned(const QString &path,
                                                      std::chrono::milliseconds minimumAge);

} // namespace storage::detail
