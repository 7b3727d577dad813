#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

class QQuickItem;

namespace ui {

// Tells screen readers a piece of news without showing it, through the announcements of the
// accessibility interfaces, where this Qt has them (Qt 6.8 and later).
class Announcement : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Sends `text` from the nearest accessible item at or above `from` (else its window), politely:
    // a reader finishes what it is saying first. Returns false where this Qt cannot announce, and
    // the caller then shows the words to the reader in some other way.
    Q_INVOKABLE static bool send(QQuickItem *from, const QString &text);
};

} // namespace ui
