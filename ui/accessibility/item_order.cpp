/*
 * Restacks an item next to its sibling, ignoring unsuitable pairs.
 */
#include "item_order.h"

namespace ui {

namespace {
bool siblings(const QQuickItem *item, const QQuickItem *sibling) {
    // Two parentless items would compare equal by parent, so a non-null parent is required as
    // well.
    return item && sibling && item != sibling && item->parentItem() &&
           item->parentItem() == sibling->parentItem();
}
} // namespace

void ItemOrder::placeBefore(QQuickItem *item, QQuickItem *sibling) {
    if (siblings(item, sibling)) item->stackBefore(sibling);
}

void ItemOrder::placeAfter(QQuickItem *item, QQuickItem *sibling) {
    if (siblings(item, sibling)) item->stackAfter(sibling);
}

} // namespace ui
