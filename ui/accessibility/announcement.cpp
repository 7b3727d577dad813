/*
 * Climbs the item tree to a source that has an accessible interface and sends a polite
 * announcement event from it.
 */
#include "announcement.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtGlobal>

namespace ui {

bool Announcement::send(QQuickItem *from, const QString &text) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (!from || text.isEmpty()) return false;
    QObject *source = nullptr;
    for (QQuickItem *item = from; item && !source; item = item->parentItem()) {
        if (QAccessible::queryAccessibleInterface(item)) source = item;
    }
    if (!source) source = from->window();
    // Reached when no ancestor is accessible and the item is in no window.
    if (!source) return false;
    QAccessibleAnnouncementEvent event(source, text);
    event.setPoliteness(QAccessible::AnnouncementPoliteness::Polite);
    QAccessible::updateAccessibility(&event);
    // True means the event was handed to Qt, not that a reader spoke it.
    return true;
#else
    // Qt 6.4 has no announcements: Announcer.qml shows the words as a notification instead.
    Q_UNUSED(from)
    Q_UNUSED(text)
    return false;
#endif
}

} // namespace ui
