#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// What the desktop's launcher gave a start so that the window it shows may take the focus: under
// Wayland an activation token (xdg-activation), under X11 a startup-notification id, which also
// ends the launcher's busy feedback once the start is complete. A second start has no window of its
// own, so it hands them to the running copy with its request, and that copy uses them for its
// window.
struct LaunchTokens {
    QByteArray activationToken; // XDG_ACTIVATION_TOKEN
    QByteArray startupId;       // DESKTOP_STARTUP_ID

    // Both as the environment holds them. Read before the application object exists: the X11
    // platform takes the startup id out of the environment as it connects, for its own first
    // window (the first start's window completes its startup itself as it is first shown).
    static LaunchTokens fromEnvironment();

    // The request line a second start sends: "activate", then each token present as
    // " name=value" with the value percent-encoded, then a line feed.
    [[nodiscard]] QByteArray request() const;
    // The tokens of a request line; nothing when the line is not a request. A token that is not a
    // short run of printable characters is dropped: the window is still brought forward without
    // it.
    static std::optional<LaunchTokens> fromRequest(QByteArrayView line);

    // Requests are read line by line up to this length.
    static constexpr qsizetype maxRequestLength = 4096;

    bool operator==(const LaunchTokens &) const = default;
};
