#pragma once

class QQmlEngine;

namespace ui {

// Lets the engine find the app's QML module, which is compiled into the App library, and puts the
// app's accessible interfaces in place for the views it shows.
void addAppImports(QQmlEngine &engine);

} // namespace ui
