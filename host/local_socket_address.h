#pragma once

#include <QString>

// The single-instance socket `name` in `folder`, however long the folder's path. A socket's path
// must fit in a few more than 100 bytes (104 on macOS, 108 on Linux), and the user's runtime folder
// can be longer: a sandboxed macOS program's lies in its container, 100 characters plus the user's
// name. Where the whole path does not fit, the socket is bound and reached by its name alone, with
// the folder made the current one for that one call. Each returns a socket descriptor, or -1.
namespace localsocket {

// Listens there (a socket file left by a killed process is removed first); only the user may use
// the socket.
int listenAt(const QString &folder, const QString &name);
// Connects there.
int connectTo(const QString &folder, const QString &name);
// Removes the socket file.
void removeAt(const QString &folder, const QString &name);

} // namespace localsocket
