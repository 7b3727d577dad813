// The floor for the whole program: an empty Qt Quick Controls window in the Material style with a
// short list, ended after its first frame. Measured beside start_probe by tools/bench-program.sh.

#include "first_frame.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>

namespace {

const char *const windowSource = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

ApplicationWindow {
    width: 1024
    height: 768
    visible: true
    Material.theme: Material.Light

    ListView {
        objectName: "list"
        anchors.fill: parent
        model: 5
        delegate: ItemDelegate {
            required property int index
            width: ListView.view.width
            text: "Item " + index
        }
    }
}
)";

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.loadData(windowSource);
    auto *window =
        engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    QQuickItem *list = window ? window->findChild<QQuickItem *>(QStringLiteral("list")) : nullptr;
    if (!list) return 1;
    benchprobe::quitAfterFrameShowing(window, [list] {
        QQuickItem *first = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Qt::DirectConnection,
                                  Q_RETURN_ARG(QQuickItem *, first), Q_ARG(int, 0));
        return first && first->isVisible();
    });
    return QGuiApplication::exec();
}
