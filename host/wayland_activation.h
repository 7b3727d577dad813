#pragma once

#include <QByteArray>

// An activation token asked of the Wayland compositor by a start that its launcher gave none (one
// started from a terminal), for the running copy to activate its window with: without any token
// Qt's Wayland plugin sends the compositor nothing, and the window would neither come forward nor
// ask for attention. The request has no input event behind it, so the compositor decides what
// the token may do (see window_activation.cpp). Empty when there is no Wayland display, the
// compositor offers no activation, or it does not answer within a second.
[[nodiscard]] QByteArray requestActivationToken(const QByteArray &appId);
