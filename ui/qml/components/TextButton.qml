pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Quillmere

// A low-emphasis action: a primary-coloured label without a container.
T.Button {
    id: root

    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 40
    leftPadding: 12
    rightPadding: 12
    font: Theme.labelLarge.font
    Accessible.name: text

    contentItem: Text {
        text: root.text
        font: root.font
        color: root.enabled ? Theme.primary : Theme.disabledContent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Item {
        id: container
        implicitWidth: 48
        implicitHeight: 40

        StateLayer {
            radius: container.height / 2
            control: root
            color: Theme.primary
        }
        FocusRing {
            innerRadius: container.height / 2
            control: root
        }
    }
}
