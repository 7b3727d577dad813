#include "qml_engine.h"

#include "accessibility/accessible_items.h"

#include <QQmlEngine>

namespace ui {

void addAppImports(QQmlEngine &engine) {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Every engine that shows the app's views shows them with the app's accessible interfaces.
    installAccessibleItems();
}

} // namespace ui
