pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Material.impl as MaterialImpl
import Quillmere

// The shadow of a raised surface at one of the elevation levels 1 to 5: a tight key shadow and a
// wider, softer ambient one, drawn under `source` (a rounded Rectangle this item is placed beside,
// before it). Needs a GPU renderer to show; without one it draws nothing.
Item {
    id: root

    required property Rectangle source
    property int level: 1

    // Per level: key offset and blur, ambient offset, blur and spread.
    readonly property var levels: [
        [0, 0, 0, 0, 0],
        [1, 2, 1, 3, 1],
        [1, 2, 2, 6, 2],
        [1, 3, 4, 8, 3],
        [2, 3, 6, 10, 4],
        [4, 4, 8, 12, 6]
    ]
    readonly property var shadow: levels[Math.max(0, Math.min(5, level))]

    x: source.x
    y: source.y
    width: source.width
    height: source.height
    visible: level > 0

    MaterialImpl.BoxShadow {
        source: root.source
        offsetY: root.shadow[0]
        blurRadius: root.shadow[1]
        color: Qt.rgba(Theme.shadow.r, Theme.shadow.g, Theme.shadow.b, 0.3)
    }
    MaterialImpl.BoxShadow {
        source: root.source
        offsetY: root.shadow[2]
        blurRadius: root.shadow[3]
        spreadRadius: root.shadow[4]
        color: Qt.rgba(Theme.shadow.r, Theme.shadow.g, Theme.shadow.b, 0.15)
    }
}
