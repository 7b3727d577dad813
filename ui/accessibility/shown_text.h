#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

#include <QQuickItem>

namespace ui {

// What a Text item shows, for a screen reader to read: its text as far as the item draws it, with
// the ellipsis the item puts where it cuts a line, and line breaks as '\n'. QML's Text cannot tell
// where it cut its text.
class ShownText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The whole text when the item shows all of it or is not a plain-text Text item.
    Q_INVOKABLE static QString of(QQuickItem *text);
};

} // namespace ui
