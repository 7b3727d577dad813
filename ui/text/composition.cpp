/*
 * Moves text still being composed into the focused field before its content is read.
 */
#include "composition.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>

namespace ui {

void Composition::commitPending() {
    QInputMethod *inputMethod = QGuiApplication::inputMethod();
    inputMethod->commit();
    QObject *field = QGuiApplication::focusObject();
    if (!field) return;
    // Read after commit(): if the input method has already delivered the text, sending it again
    // would double the syllable.
    const QString preedit = field->property("preeditText").toString();
    if (preedit.isEmpty()) return;
    QInputMethodEvent event;
    event.setCommitString(preedit);
    QCoreApplication::sendEvent(field, &event);
    inputMethod->reset();
}

} // namespace ui
