#include "qml_engine.h"

#include <QQmlEngine>

namespace ui {

void addAppImports(QQmlEngine &engine) {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

} // namespace ui
