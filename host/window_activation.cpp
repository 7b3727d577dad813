#include "window_activation.h"

#include "ui/app/desktop_identity.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QWindow>

#if QUILLMERE_XCB
#include <xcb/xcb.h>
#endif

// What the desktop does with the request (read in the display servers' own sources):
//
// Wayland. A window may take the focus only with an activation token (xdg-activation-v1). Qt's
// Wayland plugin (6.4 and 6.8, QWaylandXdgSurface::requestActivate) activates the window with a
// token it was given, else with XDG_ACTIVATION_TOKEN from the environment, which it then removes,
// else with a token it asks for itself, but only after an input event of its own (6.4: only while
// one of its windows has the focus); without any of these nothing reaches the compositor. So the
// token handed over by the later start is put in the environment just before the request. That
// start passes on the token its launcher gave it (GNOME's and KDE's launchers give one to a
// program whose entry says StartupNotify=true), or, started without one (from a terminal), one it
// asked for itself (wayland_activation.cpp), which has no input event behind it:
// - sway: focuses the window, marks it urgent or does nothing, as `focus_on_window_activation`
//   says (urgent by default), for any token it issued (1.7), or from 1.8 on only for a token of its
//   own launcher or one asked for with a focused client's input event (others mark it urgent);
// - GNOME (mutter 43-47): a launcher's token focuses the window when the user has not touched
//   anything since the launch; a token without an input event of the focused client, or an older
//   launch, only marks the window as demanding attention; an unknown or expired token (15 s) is
//   ignored;
// - KDE (KWin 5.27, 6): a token issued while another window is active, as ours is, and one used
//   after the user clicked or typed elsewhere, only marks the window as demanding attention.
//
// X11. The launcher's startup id carries the X server time of the click or key that started the
// program; _NET_ACTIVE_WINDOW sent with that time (source: an application) focuses the window in
// mutter and KWin when the user has done nothing elsewhere since, and otherwise marks it as
// demanding attention; openbox focuses a window on the current desktop whatever the time. The
// startup is then completed ("remove" message), which ends the launcher's busy feedback: Qt sends
// that only when a window is first shown.

namespace {

#if QUILLMERE_XCB
xcb_atom_t atom(xcb_connection_t *connection, const char *name) {
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

xcb_window_t rootOf(xcb_connection_t *connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

void sendToRoot(xcb_connection_t *connection, const xcb_client_message_event_t &event, uint32_t mask) {
    xcb_send_event(connection, 0, rootOf(connection), mask, reinterpret_cast<const char *>(&event));
}

void activateOnX11(xcb_connection_t *connection, QWindow &window, quint32 time) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window.winId());
    event.type = atom(connection, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 1; // from an application
    event.data.data32[1] = time;
    sendToRoot(connection, event, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
}

// Startup-notification messages go to the root window as client messages of 20 bytes each: the
// first of type _NET_STARTUP_INFO_BEGIN, the rest _NET_STARTUP_INFO, the text ending with a NUL.
void completeStartup(xcb_connection_t *connection, QWindow &window, const QByteArray &startupId) {
    const QByteArray message = startupCompleteMessage(startupId) + '\0';
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 8;
    event.window = xcb_window_t(window.winId());
    const xcb_atom_t begin = atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
    constexpr qsizetype chunk = sizeof event.data.data8;
    for (qsizetype at = 0; at < message.size(); at += chunk) {
        event.type = at == 0 ? begin : more;
        memset(event.data.data8, 0, chunk);
        memcpy(event.data.data8, message.constData() + at, size_t(std::min(chunk, message.size() - at)));
        sendToRoot(connection, event, XCB_EVENT_MASK_PROPERTY_CHANGE);
    }
}
#endif

} // namespace

quint32 launchTime(const QByteArray &startupId) {
    static const QRegularExpression time(QStringLiteral("_TIME([0-9]{1,10})$"));
    const QRegularExpressionMatch match = time.match(QString::fromLatin1(startupId));
    return match.hasMatch() ? quint32(match.captured(1).toULongLong() & 0xffffffffu) : 0;
}

QByteArray startupCompleteMessage(const QByteArray &startupId) {
    QByteArray escaped;
    for (const char c : startupId) {
        if (c == ' ' || c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return "remove: ID=" + escaped;
}

void bringToFront(QWindow &window, const LaunchTokens &tokens) {
    window.show();
    window.raise();
#if QUILLMERE_XCB
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    // The offscreen platform answers as X11 too, with no connection.
    if (xcb_connection_t *connection = x11 ? x11->connection() : nullptr) {
        if (const quint32 time = launchTime(tokens.startupId))
            activateOnX11(connection, window, time);
        else
            window.requestActivate();
        if (!tokens.startupId.isEmpty()) completeStartup(connection, window, tokens.startupId);
        xcb_flush(connection);
        return;
    }
#endif
    if (ui::runsOnWayland() && !tokens.activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", tokens.activationToken);
    window.requestActivate();
}
