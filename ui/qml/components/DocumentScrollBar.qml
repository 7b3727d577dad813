pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as C
import Quillmere

// The vertical scroll bar of a DocumentView, which scrolls by itself rather than in a Flickable.
// It shows while the pointer is over it or the text scrolls, when there is more than fits.
C.ScrollBar {
    id: root

    required property DocumentView view

    orientation: Qt.Vertical
    // Named after the text it scrolls.
    Accessible.name: root.view.Accessible.name
    size: root.view.contentHeight > 0 ? Math.min(1, root.view.height / root.view.contentHeight) : 1
    policy: root.view.contentHeight > root.view.height + 0.5 ? C.ScrollBar.AsNeeded : C.ScrollBar.AlwaysOff
    active: hovered || pressed || scrolled.running
    stepSize: root.view.contentHeight > 0 ? root.view.lineSpacing * 3 / root.view.contentHeight : 0

    // The bar follows the text, except while the user moves it; then the text follows the bar.
    Binding on position {
        when: !root.pressed
        value: root.view.contentHeight > 0 ? root.view.contentY / root.view.contentHeight : 0
        restoreMode: Binding.RestoreNone
    }
    onPositionChanged: {
        if (root.pressed)
            root.view.contentY = root.position * root.view.contentHeight;
    }

    Timer {
        id: scrolled
        interval: 1000
    }
    Connections {
        target: root.view
        function onContentYChanged() {
            scrolled.restart();
        }
    }
}
