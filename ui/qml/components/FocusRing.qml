pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Quillmere

// The keyboard focus indicator: a ring 3 pixels wide in the secondary colour just outside its
// parent, following the parent's rounded corners. It follows `control`'s visualFocus (or `shown`
// when set directly), so a mouse click never shows it.
Rectangle {
    id: root

    property T.Control control
    property bool shown: root.control ? root.control.visualFocus : false
    // The corner radius of the shape the ring goes around.
    property real innerRadius

    readonly property real thickness: 3

    anchors.fill: parent
    anchors.margins: -thickness
    radius: innerRadius + thickness
    color: "transparent"
    border.width: thickness
    border.color: Theme.secondary
    visible: root.shown && root.enabled
}
