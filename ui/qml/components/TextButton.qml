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

    // Enter presses a focused button as Space does, as on every other button of the app.
    Keys.onReturnPressed: (event) => root.activateFromKeyboard(event)
    Keys.onEnterPressed: (event) => root.activateFromKeyboard(event)

    function activateFromKeyboard(event: var) {
        event.accepted = true;
        if (!event.isAutoRepeat && root.enabled)
            root.clicked();
    }

    contentItem: Text {
        text: root.text
        font: root.font
        color: root.enabled ? Theme.primary : Theme.disabledContent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    // Its parts are reached by id from its bindings and never restyled: nothing to defer.
    background: Item { // qmllint disable deferred-property-id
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
