#include "accessible_items.h"

#include "ui/text/document_view.h"
#include "ui/text/document_view_accessible.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>

// Qt's private interfaces, checked against Qt 6.4.2 (Debian 12) and 6.8.2 (Debian 13): the .deb
// depends on exactly the Qt it was built against (packaging/CMakeLists.txt).
#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qaccessiblequickview_p.h>
#include <QtQuick/private/qquickitem_p.h>
#include <QtQuickTemplates2/private/qquickmenu_p.h>
#include <QtQuickTemplates2/private/qquickoverlay_p.h>
#include <QtQuickTemplates2/private/qquickpopup_p.h>
#include <QtQuickTemplates2/private/qquickpopupitem_p_p.h>

#include <algorithm>

namespace ui {
namespace {

QQuickPopup *popupOf(QQuickItem *item) {
    // The class check is what makes the cast of the private object below valid; an item of another
    // class gives null.
    if (!item || !item->inherits("QQuickPopupItem")) return nullptr;
    return static_cast<QQuickPopupItemPrivate *>(QQuickItemPrivate::get(item))->popup;
}

// A popup that keeps the user inside it until it closes: a modal dialog or page, or a menu (which
// closes on a click outside rather than letting it through).
bool holdsTheUser(const QQuickPopup *popup) {
    return popup && popup->isVisible() && (popup->isModal() || qobject_cast<const QQuickMenu *>(popup));
}

// A heading's level, from its `headingLevel` property. Qt 6.8 brought object attributes to the
// accessible interfaces; Qt 6.4 has no way to tell a level, and there headings have none.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
class LevelledItem : public QAccessibleQuickItem, public QAccessibleAttributesInterface {
public:
    explicit LevelledItem(QQuickItem *item)
        : QAccessibleQuickItem(item) {}

    void *interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::AttributesInterface && headingLevel() > 0)
            return static_cast<QAccessibleAttributesInterface *>(this);
        return QAccessibleQuickItem::interface_cast(type);
    }

    QList<QAccessible::Attribute> attributeKeys() const override {
        if (headingLevel() > 0) return {QAccessible::Attribute::Level};
        return {};
    }

    QVariant attributeValue(QAccessible::Attribute key) const override {
        if (key == QAccessible::Attribute::Level && headingLevel() > 0) return headingLevel();
        return {};
    }

private:
    [[nodiscard]] int headingLevel() const {
        return role() == QAccessible::Heading ? item()->property("headingLevel").toInt() : 0;
    }
};
#else
using LevelledItem = QAccessibleQuickItem;
#endif

class AccessibleItem : public LevelledItem {
public:
    explicit AccessibleItem(QQuickItem *item)
        : LevelledItem(item) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleQuickItem::state();
        if (!item()->isEnabled()) state.disabled = true;
        // Qt marks every text item with a text interface editable, read-only ones included.
        if (state.readOnly) state.editable = false;
        // An item that is not a popup keeps the modal flag Qt gave it.
        if (const QQuickPopup *popup = popupOf(item())) state.modal = popup->isModal();
        return state;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleQuickItem::actionNames();
        if (!item()->isEnabled()) {
            names.removeAll(pressAction());
            names.removeAll(toggleAction());
        } else if (role() == QAccessible::MenuItem && !names.contains(pressAction())) {
            // Added only when Qt did not list it already, so the press action never appears twice.
            names.prepend(pressAction());
        }
        return names;
    }

    void doAction(const QString &name) override {
        // A client can ask for an action by name without reading actionNames() first, so the
        // enabled check is repeated here.
        if (!item()->isEnabled()) return;
        QAccessibleQuickItem::doAction(name);
    }

    QAccessibleInterface *child(int index) const override {
        if (role() != QAccessible::List) return QAccessibleQuickItem::child(index);
        // value() gives null for an index outside the list. The order is rebuilt on each call, so
        // an index holds only until the list's items move or change.
        return shownOrder().value(index);
    }

    int childCount() const override {
        if (role() != QAccessible::List) return QAccessibleQuickItem::childCount();
        // Counted after culled items are left out; Qt's own count could promise children that
        // child() does not give.
        return int(shownOrder().size());
    }

    int indexOfChild(const QAccessibleInterface *child) const override {
        if (role() != QAccessible::List) return QAccessibleQuickItem::indexOfChild(child);
        // The cast only lets the pointer be compared with the list's entries. A culled or foreign
        // child gives -1.
        return int(shownOrder().indexOf(const_cast<QAccessibleInterface *>(child)));
    }

    void *interface_cast(QAccessible::InterfaceType type) override {
        // Qt offers the text interface to static and editable text only. A heading, an alert or a
        // notification is read by its text as well, and without the interface a screen reader
        // that asks for the words gets an error instead.
        if (type == QAccessible::TextInterface && isLabel())
            return static_cast<QAccessibleTextInterface *>(this);
        return LevelledItem::interface_cast(type);
    }

    // Qt answers every offset with an empty run from 0 to 0; a screen reader that reads a line as
    // the runs covering it (Orca) then finds nothing on the line and does not say the text when a
    // field takes the focus. The text has no attributes: one run covers all of it, as in the
    // long-text view.
    QString attributes(int, int *startOffset, int *endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    int characterCount() const override {
        // The length comes from the same string that text() cuts, so the offsets of the two agree.
        return isLabel() ? int(labelText().size()) : QAccessibleQuickItem::characterCount();
    }

    QString text(int startOffset, int endOffset) const override {
        if (!isLabel()) return QAccessibleQuickItem::text(startOffset, endOffset);
        // The end offset is exclusive: for "Notes", offsets 1 and 3 give mid(1, 2), which is "ot".
        return labelText().mid(startOffset, endOffset - startOffset);
    }

    using QAccessibleQuickItem::text;

private:
    [[nodiscard]] bool isLabel() const {
        // Role and class must both fit: another kind of item that merely carries one of these
        // roles keeps Qt's text interface.
        const QAccessible::Role r = role();
        return (r == QAccessible::StaticText || r == QAccessible::Heading || r == QAccessible::AlertMessage ||
                r == QAccessible::Notification) &&
               item()->inherits("QQuickText");
    }

    [[nodiscard]] QString labelText() const { return item()->property("text").toString(); }

    // The child or an item between it and the list is one that the view released. Qt 6.4 lists the
    // released delegate itself; from Qt 6.8 on a culled item is not accessible, so the list's
    // children are the accessible items inside it (a card's delete button) instead.
    [[nodiscard]] bool releasedByTheView(const QQuickItem *child) const {
        for (const QQuickItem *i = child; i && i != item(); i = i->parentItem()) {
            if (QQuickItemPrivate::get(i)->culled) return true;
        }
        return false;
    }

    [[nodiscard]] QList<QAccessibleInterface *> shownOrder() const {
        QList<QAccessibleInterface *> children;
        const int count = QAccessibleQuickItem::childCount();
        for (int i = 0; i < count; ++i) {
            QAccessibleInterface *c = QAccessibleQuickItem::child(i);
            // A view keeps items it released, hidden from drawing but still its children, and
            // holding whatever they showed last.
            auto *childItem = c ? qobject_cast<QQuickItem *>(c->object()) : nullptr;
            if (childItem && releasedByTheView(childItem)) continue;
            if (c) children.append(c);
        }
        std::stable_sort(children.begin(), children.end(),
                         [](QAccessibleInterface *a, QAccessibleInterface *b) {
                             const QRect ra = a->rect();
                             const QRect rb = b->rect();
                             return ra.top() != rb.top() ? ra.top() < rb.top() : ra.left() < rb.left();
                         });
        return children;
    }
};

class AccessibleWindow : public QAccessibleQuickWindow {
public:
    explicit AccessibleWindow(QQuickWindow *window)
        : QAccessibleQuickWindow(window) {}

    // The three child methods switch on holder() together; if one did not, a client could still
    // reach items behind the popup.
    int childCount() const override { return holder() ? 1 : QAccessibleQuickWindow::childCount(); }

    QAccessibleInterface *child(int index) const override {
        if (QQuickPopup *popup = holder())
            return index == 0 ? QAccessible::queryAccessibleInterface(popup->popupItem()) : nullptr;
        return QAccessibleQuickWindow::child(index);
    }

    int indexOfChild(const QAccessibleInterface *child) const override {
        // Matched by the object behind the interface. While a popup holds the user, anything but
        // its own item gives -1.
        if (QQuickPopup *popup = holder()) return child && child->object() == popup->popupItem() ? 0 : -1;
        return QAccessibleQuickWindow::indexOfChild(child);
    }

private:
    // The topmost popup that holds the user, if one is open.
    [[nodiscard]] QQuickPopup *holder() const {
        auto *window = qobject_cast<QQuickWindow *>(object());
        QQuickOverlay *overlay = window ? QQuickOverlay::overlay(window) : nullptr;
        if (!overlay) return nullptr;
        // Topmost first: by z, then the one opened last (its item was added to the overlay last).
        QList<QQuickItem *> items = overlay->childItems();
        std::reverse(items.begin(), items.end());
        // Stable, so items of equal z keep the reversed order: A (z 0), B (z 1), C (z 1), added in
        // that order, become C, B, A.
        std::stable_sort(items.begin(), items.end(),
                         [](const QQuickItem *a, const QQuickItem *b) { return a->z() > b->z(); });
        for (QQuickItem *item : items) {
            QQuickPopup *popup = popupOf(item);
            // Overlay children that are not popups give null here and are passed over, as are
            // popups that do not hold the user.
            if (holdsTheUser(popup)) return popup;
        }
        return nullptr;
    }
};

// The app's one factory: the interface by the object's type.
QAccessibleInterface *accessibleFactory(const QString &, QObject *object) {
    if (!object) return nullptr;
    if (auto *window = qobject_cast<QQuickWindow *>(object)) return new AccessibleWindow(window);
    if (!object->isQuickItemType()) return nullptr;
    // The long-text view answers from the lines it has laid out, never from the whole text; it has
    // that interface whatever QML says of it.
    if (auto *view = qobject_cast<DocumentView *>(object)) return new DocumentViewAccessible(view);
    auto *item = static_cast<QQuickItem *>(object);
    if (!QQuickItemPrivate::get(item)->isAccessible) return nullptr;
    return new AccessibleItem(item);
}

} // namespace

// A repeated call changes nothing, since Qt ignores a factory it already has.
void installAccessibleItems() {
    // Qt Quick installs its own factory when its library loads; the factory installed last is asked
    // first.
    QAccessible::installFactory(accessibleFactory);
}

} // namespace ui
