#pragma once

#include <QObject>
#include <QtQmlIntegration>

#include <QQuickItem>

namespace ui {

// Changes the order of sibling items, which is also the order in which screen readers read them.
// QML has no access to QQuickItem::stackBefore and stackAfter.
class ItemOrder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Each does nothing unless both items exist and are siblings.
    Q_INVOKABLE static void placeBefore(QQuickItem *item, QQuickItem *sibling);
    Q_INVOKABLE static void placeAfter(QQuickItem *item, QQuickItem *sibling);
};

} // namespace ui
