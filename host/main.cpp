#include "launch_tokens.h"
#include "logging.h"
#include "single_instance.h"
#include "termination.h"
#include "ui/app/desktop_identity.h"
#include "ui/app/notes_app.h"
#include "wayland_activation.h"
#include "window_activation.h"

#include <QGuiApplication>
#include <QQuickWindow>

#include <chrono>

using namespace std::chrono_literals;

// The process entry: the application object gets the arguments unchanged (Qt's own options still
// work), one copy runs per user, the system preferences are installed before the App starts, and
// the process ends with the application's result once the last window has closed and a write
// under way has finished.
int main(int argc, char *argv[]) {
    // Read before the application object exists, which uses up the startup id itself.
    const LaunchTokens launched = LaunchTokens::fromEnvironment();
    QGuiApplication application(argc, argv);

    // A second copy would show an older collection and could write over what this one saved.
    SingleInstance instance(SingleInstance::defaultFolder());
    const auto handOver = [&launched] {
        LaunchTokens tokens = launched;
        if (tokens.activationToken.isEmpty() && ui::runsOnWayland())
            tokens.activationToken =
                requestActivationToken(QString::fromUtf16(ui::desktopEntryName).toUtf8());
        return tokens;
    };
    if (instance.claim(handOver) == SingleInstance::Outcome::HandedOver) return 0;

    ui::installPreferences();
    const std::unique_ptr<ui::NotesApp> app = ui::NotesApp::start();
    QQuickWindow *window = app->window();
    if (!window) return 1;
    QObject::connect(&instance, &SingleInstance::activationRequested, window,
                     [window](const LaunchTokens &tokens) { bringToFront(*window, tokens); });
    closeWindowsOnTermination();

    const int result = QGuiApplication::exec();
    // From here on this copy only ends; a start meanwhile waits for it instead of handing over.
    instance.stopListening();
    if (!app->finish(10s)) {
        qCWarning(lcHost, "a save was still under way after 10 s; ending without it");
        return result == 0 ? 1 : result;
    }
    return result;
}
