#pragma once

#include <QGuiApplication>
#include <QString>

class QWindow;

namespace ui {

// The one name the desktop knows the program by: its desktop entry is
// org.quillmere.Quillmere.desktop, its metainfo's launchable names that entry, and its windows
// carry the same name (the app_id under Wayland, the class of WM_CLASS under X11), so that docks
// and task bars show the entry's icon and name for the window and can pin it.
inline constexpr auto desktopEntryName = u"org.quillmere.Quillmere";

// Gives a top-level window that name where the display server asks for it before the window is
// first shown: under X11 it sets WM_CLASS to the program's name and the entry's name (Qt would take
// the class from the application name). Under Wayland the app_id follows from the application's
// desktop file name, which configureApplication() sets. Elsewhere it does nothing.
void nameForDesktop(QWindow &window);

// Whether the application runs on Qt's Wayland platform, where a program can neither place its
// window nor learn where it is, and takes the focus only with an activation token.
[[nodiscard]] inline bool runsOnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace ui
