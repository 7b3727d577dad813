pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Quillmere

// The tint that shows a control's state: a rounded shape in the control's content colour over its
// container, faint while hovered or focused from the keyboard, stronger while pressed, absent when
// the control is disabled. Fills its parent; set `control` to follow a button, or the three state
// properties for anything else. `color` and `radius` are the control's.
Rectangle {
    id: root

    property T.AbstractButton control
    property bool hovered: root.control ? root.control.hovered : false
    property bool pressed: root.control ? root.control.down : false
    property bool focused: root.control ? root.control.visualFocus : false

    anchors.fill: parent
    color: Theme.onSurface
    opacity: {
        if (!root.enabled)
            return 0;
        if (root.pressed)
            return Theme.pressedOpacity;
        if (root.focused)
            return Theme.focusOpacity;
        return root.hovered ? Theme.hoverOpacity : 0;
    }
    Behavior on opacity { NumberAnimation { duration: 90 } }
}
