pragma ComponentBehavior: Bound
import QtQuick
import Quillmere

// Read-only text of any length that the user can scroll, select with the mouse or the keyboard and
// copy, with the standard right-click menu; it lays out and draws only the lines in view. Screen
// readers read it as text with its content.
Item {
    id: root

    property alias text: view.text
    property alias identifier: view.objectName
    property int pixelSize: Theme.bodyMedium.size
    property string accessibleName
    readonly property alias view: view

    implicitHeight: view.contentHeight

    DocumentView {
        id: view
        anchors.fill: parent
        clip: true
        readOnly: true
        activeFocusOnTab: true
        // A document has few break opportunities; breaking anywhere keeps the lines full.
        wrapAnywhere: true
        font: Qt.font({ family: Theme.bodyMedium.font.family, pixelSize: root.pixelSize })
        color: Theme.onSurface
        selectionColor: Theme.primaryContainer
        selectedTextColor: Theme.onPrimaryContainer
        Accessible.role: Accessible.EditableText
        Accessible.multiLine: true
        Accessible.name: root.accessibleName

        // Where keyboard selection starts from.
        TextCaret {
            view: view
        }

        TextContextMenu {
            target: view
        }
    }

    FocusRing {
        shown: view.visualFocus
        innerRadius: 4
    }

    DocumentScrollBar {
        view: view
        x: root.width - width + 10
        height: root.height
    }
}
