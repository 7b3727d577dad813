pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Quillmere

// A plain tooltip: a short label in a small dark container, centred below the control it belongs
// to (its parent), kept inside the window.
T.ToolTip {
    id: root

    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? parent.height + 4 : 0
    margins: 8
    leftPadding: 8
    rightPadding: 8
    topPadding: 4
    bottomPadding: 4
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent
    font: Theme.bodySmall.font

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    contentItem: Text {
        text: root.text
        font: root.font
        lineHeight: Theme.bodySmall.lineHeight
        lineHeightMode: Text.FixedHeight
        wrapMode: Text.Wrap
        color: Theme.inverseOnSurface
    }

    background: Rectangle {
        implicitHeight: 24
        radius: 4
        color: Theme.inverseSurface
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 100; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 75; easing.type: Easing.InCubic }
    }
}
