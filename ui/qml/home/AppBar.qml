pragma ComponentBehavior: Bound
import QtQuick
import Quillmere

// The app bar: the app's name and, at the right end, the menu with import, export and about.
Rectangle {
    id: root

    required property NotesHomeState state
    // The menu, made the first time it opens: the window starts without it.
    property M3Menu madeMenu: null

    function menu(): M3Menu {
        if (!root.madeMenu) root.madeMenu = menuComponent.createObject(menuButton) as M3Menu;
        return root.madeMenu;
    }

    implicitHeight: 64
    color: Theme.background

    Text {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        text: "Quillmere"
        font.family: Theme.titleLarge.font.family
        font.weight: Theme.titleLarge.font.weight
        font.pixelSize: 21
        color: Theme.onSurface
        // The window's title; its parts are level 2 (AccessibleItems reads the level).
        property int headingLevel: 1
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    IconButton {
        id: menuButton
        objectName: "app-menu"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        glyph: Icons.moreVert
        toolTip: "메뉴"
        // A press from the keyboard opens the menu on its first item, so that the arrow keys and a
        // screen reader start there. A click leaves the focus where it was (the button takes none
        // from the mouse), so the button has it only when the keyboard brought it there.
        onClicked: {
            const menu = root.menu();
            if (menuButton.activeFocus) menu.openFromKeyboard();
            else menu.open();
        }
    }

    Component {
        id: menuComponent

        M3Menu {
            title: menuButton.toolTip
            parent: menuButton
            y: menuButton.height
            x: menuButton.width - width

            M3MenuItem {
                objectName: "menu-import"
                text: Texts.importNotes
                enabled: root.state.canEdit
                onTriggered: root.state.menuSelected(NotesHomeState.ImportNotes)
            }
            M3MenuItem {
                objectName: "menu-export"
                text: Texts.exportNotes
                enabled: root.state.canEdit
                onTriggered: root.state.menuSelected(NotesHomeState.ExportNotes)
            }
            M3MenuItem {
                objectName: "menu-about"
                text: "앱 정보"
                onTriggered: root.state.menuSelected(NotesHomeState.About)
            }
        }
    }
}
