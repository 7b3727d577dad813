#pragma once

#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QtQmlIntegration>

namespace ui {

// Text-changed events for the app's text fields. Qt 6.4's own fields tell a screen reader only
// that the cursor moved, so it cannot echo a syllable that was just committed or a word that was
// deleted; a field calls changed() with its text before and after each change, and the reader gets
// the part removed and the part inserted.
class AccessibleText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static void changed(QQuickItem *item, const QString &before, const QString &after);

    // The events of one change of an item's text: `removed` at `position` became `inserted`. Every
    // text-changed event of the app goes out through here, the fields' and the long-text view's.
    static void sendChange(QObject *item, qsizetype position, const QString &removed,
                           const QString &inserted);
    // The item's whole text `before` was replaced by `after` (a new text given whole).
    static void sendReplaced(QObject *item, const QString &before, const QString &after);

    // What a change did: the text removed and the text inserted, both at `position`, where the
    // change is the one run of code units that textChange() (grapheme_text.h) finds.
    struct Change {
        qsizetype position = 0;
        QString removed;
        QString inserted;
        bool operator==(const Change &) const = default;
    };
    [[nodiscard]] static Change difference(const QString &before, const QString &after);
};

} // namespace ui
