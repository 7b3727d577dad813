pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Quillmere

// The emphasised action of a dialog: a pill 40 pixels high in the primary colour, with an
// optional leading icon.
T.Button {
    id: root

    // A code point from Icons, or empty for a label alone.
    property string glyph

    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 40
    leftPadding: root.glyph.length > 0 ? 16 : 24
    rightPadding: 24
    font: Theme.labelLarge.font
    Accessible.name: text

    // Enter presses a focused button as Space does, as on every other button of the app.
    Keys.onReturnPressed: (event) => root.activateFromKeyboard(event)
    Keys.onEnterPressed: (event) => root.activateFromKeyboard(event)

    function activateFromKeyboard(event: var) {
        event.accepted = true;
        if (!event.isAutoRepeat && root.enabled)
            root.clicked();
    }

    // Its parts are reached by id from its bindings and never restyled: nothing to defer.
    contentItem: Item { // qmllint disable deferred-property-id
        id: content
        readonly property color foreground: root.enabled ? Theme.onPrimary : Theme.disabledContent
        readonly property real iconSpace: leadingIcon.visible ? leadingIcon.width + 8 : 0

        implicitWidth: iconSpace + label.implicitWidth
        implicitHeight: label.implicitHeight

        Icon {
            id: leadingIcon
            x: Math.max(0, Math.round((content.width - content.implicitWidth) / 2))
            anchors.verticalCenter: parent.verticalCenter
            visible: root.glyph.length > 0
            glyph: root.glyph
            size: 18
            color: content.foreground
        }
        Text {
            id: label
            x: leadingIcon.x + content.iconSpace
            width: Math.min(implicitWidth, content.width - content.iconSpace)
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            font: root.font
            color: content.foreground
            elide: Text.ElideRight
        }
    }

    // Its parts are reached by id from its bindings and never restyled: nothing to defer.
    background: Rectangle { // qmllint disable deferred-property-id
        id: container
        implicitWidth: 64
        implicitHeight: 40
        radius: height / 2
        color: root.enabled ? Theme.primary : Theme.disabledContainer

        StateLayer {
            radius: container.radius
            control: root
            color: Theme.onPrimary
        }
        FocusRing {
            innerRadius: container.radius
            control: root
        }
    }
}
