#pragma once

#include <QObject>
#include <QtQmlIntegration>

namespace ui {

// Ends a Hangul (or any input-method) composition before a button reads the fields. Where the
// button does not take the focus when clicked (macOS), the field keeps its pre-edit text and the
// button would otherwise hand on the text without the syllable being composed.
class Composition : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Asks the input method to commit; if the focused field still shows pre-edit text (no input
    // method answered at once), commits that text into the field itself and resets the input
    // method, so that the syllable ends up exactly once.
    Q_INVOKABLE static void commitPending();
};

} // namespace ui
