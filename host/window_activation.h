#pragma once

#include "launch_tokens.h"

class QWindow;

// Brings the running copy's window to the front for a later start, with what that start's
// launcher gave it (see window_activation.cpp for what each desktop then does).
void bringToFront(QWindow &window, const LaunchTokens &tokens);

// The X server time at which the launcher started the program, from the end of a startup id
// ("..._TIME<time>"), which the window manager compares with the user's last input elsewhere
// before it lets a window take the focus; 0 when the id carries none.
[[nodiscard]] quint32 launchTime(const QByteArray &startupId);

// The startup-notification message that tells the launcher the start identified by `startupId` is
// complete: "remove: ID=" and the id with its spaces, quotes and backslashes escaped.
[[nodiscard]] QByteArray startupCompleteMessage(const QByteArray &startupId);
