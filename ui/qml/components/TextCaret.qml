pragma ComponentBehavior: Bound
import QtQuick
import Quillmere

// The blinking caret of a DocumentView, drawn over it so that a blink does not redraw the text.
// It shows solid for a moment after every move, and only while the view shows a caret and the
// caret's line is in view.
Rectangle {
    id: root

    required property DocumentView view
    property bool lit: true

    readonly property rect at: root.view.cursorRectangle

    x: Math.round(at.x)
    y: at.y
    width: 2
    height: at.height
    color: Theme.primary
    visible: root.view.cursorVisible && root.lit && at.y + at.height > 0 && at.y < root.view.height

    onAtChanged: {
        root.lit = true;
        blink.restart();
    }

    Timer {
        id: blink
        interval: Application.styleHints.cursorFlashTime > 0 ? Application.styleHints.cursorFlashTime / 2 : 530
        repeat: true
        running: root.view.cursorVisible && Application.styleHints.cursorFlashTime > 0
        onTriggered: root.lit = !root.lit
        onRunningChanged: root.lit = true
    }
}
