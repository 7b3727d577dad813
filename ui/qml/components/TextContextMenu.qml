pragma ComponentBehavior: Bound
import QtQuick
import Quillmere

// The right-click menu of a text field or of selectable read-only text: Cut, Copy, Paste and
// Select All. Cut and Paste appear only where the text can be edited; Cut and Copy need a
// selection, Paste needs text on the clipboard. Give it the text item (a TextInput or a TextEdit)
// as `target`; it places itself over that item, opens where the right button is clicked and
// leaves every other click to the text.
Item {
    id: root

    // A TextInput, a TextEdit or the long-text view (DocumentView). They share the members used
    // here (readOnly, selectedText, canPaste, length, cut, copy, paste, selectAll) but no type that
    // has them, so the menu holds the item untyped, and its members are looked up when used.
    required property var target

    readonly property string cutLabel: "Cut"
    readonly property string copyLabel: "Copy"
    readonly property string pasteLabel: "Paste"
    readonly property string selectAllLabel: "Select All"
    readonly property string menuTitle: "Edit"

    // Whether the text could be edited when the menu opened.
    property bool editable: false
    // The menu, made the first time it opens: most texts never show it, and a window would
    // otherwise make one for each of its fields.
    property M3Menu menu: null

    // Opens the menu at (x, y) in the target's coordinates. The text keeps its selection while the
    // menu has the keyboard focus: text items keep it through a focus change to a popup.
    function openAt(x: real, y: real) {
        root.editable = !root.target.readOnly;
        root.target.forceActiveFocus(Qt.MouseFocusReason);
        if (!root.menu) root.menu = menuComponent.createObject(root) as M3Menu;
        root.menu.popup(root.target, x, y);
    }

    // A layer over the text that takes the right button only. The handler cannot sit on the text
    // item itself: a handler makes its item accept every button, and a text input moves its
    // cursor on any press it gets, which would drop the selection the menu is about to act on.
    parent: root.target
    anchors.fill: parent

    // A mouse area, not a tap handler: Qt 6.4's Wayland plugin reports every mouse as a touchpad
    // with finger points, and a tap handler ignores its accepted buttons for fingers, so it took
    // left clicks too. A mouse area goes by the button alone.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: (mouse) => root.openAt(mouse.x, mouse.y)
    }

    Component {
        id: menuComponent

        M3Menu {
            objectName: "text-menu"
            title: root.menuTitle

            M3MenuItem {
                objectName: "text-cut"
                text: root.cutLabel
                visible: root.editable
                enabled: root.editable && root.target.selectedText.length > 0
                onTriggered: root.target.cut()
            }
            M3MenuItem {
                objectName: "text-copy"
                text: root.copyLabel
                enabled: root.target.selectedText.length > 0
                onTriggered: root.target.copy()
            }
            M3MenuItem {
                objectName: "text-paste"
                text: root.pasteLabel
                visible: root.editable
                enabled: root.editable && root.target.canPaste
                onTriggered: root.target.paste()
            }
            M3MenuItem {
                objectName: "text-select-all"
                text: root.selectAllLabel
                enabled: root.target.length > 0
                onTriggered: root.target.selectAll()
            }
        }
    }
}
