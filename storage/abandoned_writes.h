#pragma once

#include <QString>

namespace storage::detail {

// Cleans up after writers of the settings file that died mid-write, before the next write:
// - a lock file left empty (the writer died between creating it and naming itself in it), which
//   QSettings would take for a live writer's for 30 seconds and stall the save that long;
// - temporary files of unfinished writes, each a partial copy of the notes, which would otherwise
//   pile up with every crash.
// It takes the writers' lock to do so: while it is held no live writer has a temporary file. When
// a live writer holds the lock, it does nothing and the write waits for that writer as usual.
void clearAbandonedWrites(const QString &filePath);

} // namespace storage::detail
