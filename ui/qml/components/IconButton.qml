pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Quillmere

// A standard icon button: one icon in a round 40-pixel target, no container. Its tooltip names
// the action; it shows while the pointer rests on the button or the keyboard focus is on it, and
// it is also what a screen reader announces. Space or Enter activates it.
T.Button {
    id: root

    // A code point from Icons.
    property string glyph
    property string toolTip
    property color iconColor: Theme.onSurfaceVariant

    implicitWidth: 40
    implicitHeight: 40
    padding: 8
    text: root.toolTip
    // As a tool button: a click leaves the keyboard focus where it was (in the field being typed
    // into, say); Tab still reaches the button.
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: root.toolTip

    Keys.onReturnPressed: (event) => root.activateFromKeyboard(event)
    Keys.onEnterPressed: (event) => root.activateFromKeyboard(event)

    function activateFromKeyboard(event: var) {
        event.accepted = true;
        if (!event.isAutoRepeat)
            root.clicked();
    }

    contentItem: Icon {
        glyph: root.glyph
        color: root.enabled ? root.iconColor : Theme.disabledContent
    }

    // Its parts are reached by id from its bindings and never restyled: nothing to defer.
    background: Item { // qmllint disable deferred-property-id
        id: container
        implicitWidth: 40
        implicitHeight: 40

        StateLayer {
            control: root
            radius: container.height / 2
            color: root.iconColor
        }
        FocusRing {
            control: root
            innerRadius: container.height / 2
        }
    }

    M3ToolTip {
        parent: root
        text: root.toolTip
        visible: text.length > 0 && (root.hovered || root.visualFocus)
        delay: root.visualFocus ? 0 : 500
    }
}
