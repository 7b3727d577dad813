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
        color: root.enabled ? Theme.primary : Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.38)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 48
        implicitHeight: 40
        radius: height / 2
        color: Theme.primary
        opacity: !root.enabled ? 0 : root.down ? 0.12 : root.hovered || root.visualFocus ? 0.08 : 0
    }

    // The keyboard focus indicator: a ring in the secondary colour just outside the button.
    Rectangle {
        parent: root.background
        anchors.fill: parent
        anchors.margins: -3
        radius: height / 2
        color: "transparent"
        border.width: 3
        border.color: Theme.secondary
        visible: root.visualFocus && root.enabled
    }
}
