#include "ui/app/notes_app.h"

#include <QGuiApplication>

// The process entry: the application object gets the arguments unchanged (Qt's own options still
// work), the system preferences are installed before the App starts, and the process ends with
// the application's result once the last window has closed.
int main(int argc, char *argv[]) {
    QGuiApplication application(argc, argv);
    ui::installPreferences();
    const std::unique_ptr<ui::NotesApp> app = ui::NotesApp::start();
    if (!app->window()) return 1;
    return QGuiApplication::exec();
}
