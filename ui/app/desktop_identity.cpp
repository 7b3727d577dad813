#include "desktop_identity.h"

#include <QGuiApplication>
#include <QWindow>

#if QUILLMERE_XCB
#include <xcb/xcb.h>
#endif

namespace ui {

void nameForDesktop(QWindow &window) {
#if QUILLMERE_XCB
    // The offscreen platform answers as X11 too, with no connection.
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    // The instance part stays the program's name, which X resources are looked up by; the class is
    // what docks match against the entry's StartupWMClass.
    const QByteArray wmClass = "quillmere" + QByteArray(1, '\0') +
                               QString::fromUtf16(desktopEntryName).toLatin1() + QByteArray(1, '\0');
    // winId() makes the native window (Qt writes its own WM_CLASS then); it is not mapped yet.
    xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()),
                        XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, uint32_t(wmClass.size()), wmClass.constData());
    xcb_flush(x11->connection());
#else
    Q_UNUSED(window);
#endif
}

} // namespace ui
