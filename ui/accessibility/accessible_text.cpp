/*
 * Reports a text edit to assistive tools as at most one removal and one insertion, both taken from
 * difference().
 */
#include "accessible_text.h"

#include <QAccessible>
#include <QQuickItem>

namespace ui {

AccessibleText::Change AccessibleText::difference(const QString &before, const QString &after) {
    // The changed span: what lies between the common start and the common end.
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype start = 0;
    while (start < shorter && before[start] == after[start])
        ++start;
    qsizetype end = 0;
    // Stops before the common start, so no character counts twice: "aaa" to "aa" gives start 2 and
    // end 0, and one "a" removed at 2.
    while (end < shorter - start && before[before.size() - 1 - end] == after[after.size() - 1 - end])
        ++end;
    return {start, before.mid(start, before.size() - start - end),
            after.mid(start, after.size() - start - end)};
}

void AccessibleText::changed(QQuickItem *item, const QString &before, const QString &after) {
    if (!item || before == after || !QAccessible::isActive()) return;
    const Change change = difference(before, after);
    // The removal goes first, because the insertion's position refers to the text without the
    // removed part.
    if (!change.removed.isEmpty()) {
        QAccessibleTextRemoveEvent event(item, int(change.position), change.removed);
        QAccessible::updateAccessibility(&event);
    }
    if (!change.inserted.isEmpty()) {
        QAccessibleTextInsertEvent event(item, int(change.position), change.inserted);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace ui
