#pragma once

class QQmlEngine;

namespace ui {

// Lets the engine find the app's QML module, which is compiled into the App library.
void addAppImports(QQmlEngine &engine);

} // namespace ui
