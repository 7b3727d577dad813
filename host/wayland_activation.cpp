/*
 * Asks the compositor for an activation token over a short-lived Wayland connection, blocking the
 * caller meanwhile. The registry callback binds the activation global into a Session on the
 * caller's stack and the token callback completes it; both run only while this thread dispatches
 * the connection. Built without QUILLMERE_WAYLAND_ACTIVATION, the function just returns an empty
 * token.
 */
#include "wayland_activation.h"

#if QUILLMERE_WAYLAND_ACTIVATION
#include "xdg-activation-v1-client-protocol.h"

#include <QDeadlineTimer>

#include <cstring>
#include <poll.h>
#include <wayland-client.h>

namespace {

struct Session {
    xdg_activation_v1 *activation = nullptr;
    QByteArray token;
    bool done = false;
};

void announced(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t) {
    auto *session = static_cast<Session *>(data);
    if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0 && !session->activation)
        session->activation = static_cast<xdg_activation_v1 *>(
            wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
}
// Removal needs no action, but the entry must exist: libwayland aborts on an event whose handler
// is null.
void withdrawn(void *, wl_registry *, uint32_t) {
}
constexpr wl_registry_listener registryListener{announced, withdrawn};

void issued(void *data, xdg_activation_token_v1 *, const char *token) {
    auto *session = static_cast<Session *>(data);
    // Copies the text, as the argument is valid only during the callback.
    session->token = token;
    session->done = true;
}
constexpr xdg_activation_token_v1_listener tokenListener{issued};

// Dispatches until the token came or the deadline passed; false on a broken connection.
bool waitForToken(wl_display *display, const Session &session, QDeadlineTimer deadline) {
    while (!session.done) {
        // The flush sends the queued commit; left unsent, it would get no answer and poll would
        // run into the deadline.
        if (wl_display_dispatch_pending(display) < 0 || wl_display_flush(display) < 0) return false;
        // The pending dispatch may already have run issued(); polling now could wait for nothing.
        if (session.done) break;
        pollfd descriptor{wl_display_get_fd(display), POLLIN, 0};
        const int left = int(deadline.remainingTime());
        if (left <= 0 || poll(&descriptor, 1, left) <= 0) return false;
        if (wl_display_dispatch(display) < 0) return false;
    }
    return true;
}

} // namespace

QByteArray requestActivationToken(const QByteArray &appId) {
    // A connection of its own: the application object's is the toolkit's, and this start never
    // shows a window on it.
    wl_display *display = wl_display_connect(nullptr);
    if (!display) return {};
    Session session;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &session);
    xdg_activation_token_v1 *request = nullptr;
    // The roundtrip ends after the existing globals were announced, so a null activation means the
    // compositor offers none.
    if (wl_display_roundtrip(display) >= 0 && session.activation) {
        request = xdg_activation_v1_get_activation_token(session.activation);
        xdg_activation_token_v1_add_listener(request, &tokenListener, &session);
        xdg_activation_token_v1_set_app_id(request, appId.constData());
        xdg_activation_token_v1_commit(request);
        if (!waitForToken(display, session, QDeadlineTimer(1000))) session.token.clear();
    }
    // Proxies are destroyed before the connection they belong to.
    if (request) xdg_activation_token_v1_destroy(request);
    if (session.activation) xdg_activation_v1_destroy(session.activation);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return session.token;
}

#else

QByteArray requestActivationToken(const QByteArray &) {
    return {};
}

#endif
