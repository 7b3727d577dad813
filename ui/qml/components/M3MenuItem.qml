pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Quillmere

// One line of an M3Menu: a label 48 pixels high. A hidden item takes no room; hide only items that
// are also disabled, so the arrow keys pass over them.
T.MenuItem {
    id: root

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: visible ? 48 : 0
    leftPadding: 12
    rightPadding: 12
    font: Theme.labelLarge.font

    contentItem: Text {
        text: root.text
        font: root.font
        color: root.enabled ? Theme.onSurface : Theme.disabledContent
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Item {
        implicitWidth: 112

        StateLayer {
            control: root
            radius: 0
            color: Theme.onSurface
        }
    }
}
