/*
 * Turns a before and after pair of strings into Qt accessibility events, and returns early while
 * accessibility is inactive.
 */
#include "accessible_text.h"

#include "ui/text/grapheme_text.h"

#include <QAccessible>
#include <QQuickItem>

namespace ui {

AccessibleText::Change AccessibleText::difference(const QString &before, const QString &after) {
    const TextChange change = textChange(before, after);
    // The text ahead of the start is the same in both strings, so one offset cuts both: start 1
    // with 2 removed and 1 inserted takes "bc" from "abcd" and "X" from "aXd".
    return {change.start, before.mid(change.start, change.removed), after.mid(change.start, change.inserted)};
}

void AccessibleText::changed(QQuickItem *item, const QString &before, const QString &after) {
    if (!item || before == after || !QAccessible::isActive()) return;
    const Change change = difference(before, after);
    sendChange(item, change.position, change.removed, change.inserted);
}

void AccessibleText::sendChange(QObject *item, qsizetype position, const QString &removed,
                                const QString &inserted) {
    if (!item || !QAccessible::isActive()) return;
    // The removal goes first because the insertion's position refers to the text left after it; an
    // empty side sends no event.
    if (!removed.isEmpty()) {
        QAccessibleTextRemoveEvent event(item, int(position), removed);
        QAccessible::updateAccessibility(&event);
    }
    if (!inserted.isEmpty()) {
        QAccessibleTextInsertEvent event(item, int(position), inserted);
        QAccessible::updateAccessibility(&event);
    }
}

void AccessibleText::sendReplaced(QObject *item, const QString &before, const QString &after) {
    if (!item || !QAccessible::isActive()) return;
    QAccessibleTextUpdateEvent event(item, 0, before, after);
    QAccessible::updateAccessibility(&event);
}

} // namespace ui
