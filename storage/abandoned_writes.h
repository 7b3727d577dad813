#pragma once

#include <QString>

namespace storage::detail {

// Cleans up after writers of the settings file that died mid-write, before the next write:
// - lock files they left: the writers' lock and the helper lock that QLockFile takes while it
//   removes a stale lock. QSettings would take either for a live writer's for 30 seconds and stall
//   the save that long. One that names a dead writer goes at once; one that names nobody (the
//   writer died between creating it and naming itself in it) once it is a second old. A lock
//   file held by a live writer is never removed (see removeLockFileIfAbandoned).
// - temporary files of unfinished writes, each a partial copy of the notes, which would otherwise
//   pile up with every crash.
// It takes the writers' lock to do so: while it is held no live writer has a temporary file. When
// a live writer holds the lock, it gives up after a few seconds and the write waits for that
// writer as usual.
void clearAbandonedWrites(const QString &filePath);

} // namespace storage::detail
