pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Quillmere

// The screen's main action as an extended floating button: icon and label in a raised container
// in the primary container colour, 56 pixels high. It rises a little further while hovered.
// Space or Enter activates it.
T.Button {
    id: root

    // A code point from Icons.
    property string glyph

    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 56
    leftPadding: 16
    rightPadding: 16
    spacing: 12
    font: Theme.labelLarge.font
    Accessible.role: Accessible.Button
    Accessible.name: root.text

    Keys.onReturnPressed: (event) => root.activateFromKeyboard(event)
    Keys.onEnterPressed: (event) => root.activateFromKeyboard(event)

    function activateFromKeyboard(event: var) {
        event.accepted = true;
        if (!event.isAutoRepeat)
            root.clicked();
    }

    // Its parts are reached by id from its bindings and never restyled: nothing to defer.
    contentItem: Row { // qmllint disable deferred-property-id
        id: content
        readonly property color foreground: root.enabled ? Theme.onPrimaryContainer : Theme.disabledContent
        spacing: root.spacing

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: root.glyph
            visible: root.glyph.length > 0
            color: content.foreground
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            font: root.font
            color: content.foreground
        }
    }

    // Its parts are reached by id from its bindings and never restyled: nothing to defer.
    background: Item { // qmllint disable deferred-property-id
        implicitWidth: 80
        implicitHeight: 56

        Elevation {
            source: container
            level: !root.enabled ? 0 : root.hovered ? 4 : 3
        }
        Rectangle {
            id: container
            anchors.fill: parent
            radius: 16
            color: root.enabled ? Theme.primaryContainer : Theme.disabledContainer

            StateLayer {
                control: root
                radius: container.radius
                color: Theme.onPrimaryContainer
            }
            FocusRing {
                control: root
                innerRadius: container.radius
            }
        }
    }
}
