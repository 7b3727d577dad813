pragma ComponentBehavior: Bound
import QtQuick
import Quillmere

// The frame of an outlined text field: a line 1 pixel wide with corners of radius 4, and the
// field's label. When the label floats it sits on the top edge and the line opens 4 pixels on
// either side of it. The line is drawn as three clipped copies of one rounded rectangle (left of
// the opening, right of it, and below the top edge), so nothing needs to know the colour behind
// the field.
Item {
    id: root

    property string label
    property bool floating
    property bool focused
    property bool hovered
    property bool error
    // Where the centre of the resting label sits: the middle of a single-line field, the first line
    // of a multi-line one.
    property real restingLabelCenterY: height / 2

    readonly property real lineWidth: 1
    readonly property real labelX: 16
    readonly property real floatingScale: Theme.bodySmall.size / Theme.bodyLarge.size
    readonly property real openingStart: labelX - 4
    readonly property real openingWidth: floating && label.length > 0 ? labelText.implicitWidth * floatingScale + 8 : 0

    readonly property color lineColor: {
        if (!enabled)
            return Theme.disabledContainer;
        if (error)
            return Theme.error;
        if (focused)
            return Theme.primary;
        return hovered ? Theme.onSurface : Theme.outline;
    }
    readonly property color labelColor: {
        if (!enabled)
            return Theme.disabledContent;
        if (error)
            return Theme.error;
        return focused ? Theme.primary : Theme.onSurfaceVariant;
    }

    component Line: Rectangle {
        width: root.width
        height: root.height
        radius: 4
        color: "transparent"
        border.width: root.lineWidth
        border.color: root.lineColor
    }

    Item {
        width: root.openingStart
        height: root.height
        clip: true
        Line {}
    }
    Item {
        x: root.openingStart + openingAnimation.width
        width: root.width - x
        height: root.height
        clip: true
        Line { x: -parent.x }
    }
    Item {
        x: root.openingStart
        y: root.lineWidth
        width: openingAnimation.width
        height: root.height - y
        clip: true
        Line { x: -parent.x; y: -parent.y }
    }
    Item {
        id: openingAnimation
        width: root.openingWidth
        Behavior on width { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
    }

    Text {
        id: labelText
        x: root.labelX
        y: (root.floating ? 0 : root.restingLabelCenterY) - height / 2
        text: root.label
        font: Theme.bodyLarge.font
        color: root.labelColor
        scale: root.floating ? root.floatingScale : 1
        transformOrigin: Item.Left
        width: Math.min(implicitWidth, (root.width - 2 * root.labelX) / scale)
        elide: Text.ElideRight
        Behavior on y { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
    }
}
