// The program's start-up, exactly as host/main.cpp does it, ended after the first frame that shows
// the note list's first card. tools/bench-program.sh times it from process start and takes its
// peak memory.

#include "first_frame.h"

#include "ui/app/notes_app.h"

#include <QGuiApplication>
#include <QQuickItem>

int main(int argc, char *argv[]) {
    QGuiApplication application(argc, argv);
    ui::installPreferences();
    const std::unique_ptr<ui::NotesApp> app = ui::NotesApp::start();
    if (!app->window()) return 1;
    QQuickItem *list = app->window()->findChild<QQuickItem *>(QStringLiteral("note-list"));
    if (!list) {
        std::fprintf(stderr, "start_probe: the window has no note list\n");
        return 1;
    }
    benchprobe::quitAfterFrameShowing(app->window(), [list] {
        QQuickItem *card = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Qt::DirectConnection, Q_RETURN_ARG(QQuickItem *, card),
                                  Q_ARG(int, 0));
        return card && card->isVisible() && card->objectName().startsWith(QStringLiteral("note-"));
    });
    return QGuiApplication::exec();
}
