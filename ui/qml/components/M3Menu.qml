pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Quillmere

// A menu of M3MenuItems in a raised container. The arrow keys move between the enabled items,
// Enter or Space chooses one, Escape or a click outside closes the menu. A menu opened with the
// keyboard starts on its first enabled item; its title is what a screen reader calls it.
T.Menu {
    id: root

    // Opens the menu with the focus on its first enabled item, as a menu opened from the keyboard.
    function openFromKeyboard() {
        root.fromKeyboard = true;
        root.open();
        root.focusFirstItem();
    }

    property bool fromKeyboard: false

    function focusFirstItem() {
        for (let i = 0; i < root.count; ++i) {
            const item = root.itemAt(i);
            if (item && item.enabled && item.visible) {
                // The focus first, as from the keyboard, so that the item shows it; making it
                // current afterwards keeps that reason.
                item.forceActiveFocus(Qt.TabFocusReason);
                root.currentIndex = i;
                return;
            }
        }
    }

    // Opening gives the focus to the menu itself once its transition has run; the item takes it
    // back then.
    onOpened: {
        const current = root.itemAt(root.currentIndex);
        // Unless an arrow key has already moved on.
        if (root.fromKeyboard && !(current && current.activeFocus)) root.focusFirstItem();
    }
    onClosed: root.fromKeyboard = false

    // The popup's own item is the menu a screen reader announces; QML reaches it only as the
    // parent of the content.
    Binding {
        target: root.contentItem.parent
        property: "Accessible.name"
        value: root.title
    }

    implicitWidth: Math.max(112, implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    margins: 8
    topPadding: 8
    bottomPadding: 8
    delegate: M3MenuItem {}

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 100; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 75; easing.type: Easing.InCubic }
    }

    contentItem: ListView {
        implicitHeight: contentHeight
        implicitWidth: {
            let widest = 0;
            for (let i = 0; i < root.contentModel.count; ++i)
                widest = Math.max(widest, root.contentModel.get(i).implicitWidth);
            return widest;
        }
        model: root.contentModel
        interactive: Window.window ? contentHeight + root.topPadding + root.bottomPadding > Window.window.height
                                   : false
        clip: true
        currentIndex: root.currentIndex
    }

    // Its parts are reached by id from its bindings and never restyled: nothing to defer.
    background: Item { // qmllint disable deferred-property-id
        implicitWidth: 112

        Elevation {
            source: container
            level: 2
        }
        Rectangle {
            id: container
            anchors.fill: parent
            radius: 4
            color: Theme.surfaceContainer
        }
    }
}
