#include "logging.h"
#include "single_instance.h"
#include "termination.h"
#include "ui/app/notes_app.h"

#include <QGuiApplication>
#include <QQuickWindow>

#include <chrono>

using namespace std::chrono_literals;

// The process entry: the application object gets the arguments unchanged (Qt's own options still
// work), one copy runs per user, the system preferences are installed before the App starts, and
// the process ends with the application's result once the last window has closed and a write
// under way has finished.
int main(int argc, char *argv[]) {
    QGuiApplication application(argc, argv);

    // A second copy would show an older collection and could write over what this one saved.
    SingleInstance instance(SingleInstance::defaultFolder());
    if (instance.claim() == SingleInstance::Outcome::HandedOver) return 0;

    ui::installPreferences();
    const std::unique_ptr<ui::NotesApp> app = ui::NotesApp::start();
    QQuickWindow *window = app->window();
    if (!window) return 1;
    QObject::connect(&instance, &SingleInstance::activationRequested, window, [window] {
        window->show();
        window->raise();
        window->requestActivate();
    });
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
