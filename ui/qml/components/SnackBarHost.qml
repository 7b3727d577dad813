pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Quillmere

// The one place transient messages appear: a snack bar at the bottom centre of the window. The
// messages belong to the home screen, so the bar lies beneath any open dialog or menu. show() replaces whatever message is showing; each message
// leaves by itself after `duration` milliseconds. It never takes the keyboard focus; screen
// readers hear each message as an alert.
T.Popup {
    id: root

    property int duration: 4000
    // The message on screen, empty when there is none.
    readonly property string message: lifetime.running ? label.text : ""

    function show(text: string) {
        label.text = text;
        // Hidden and shown again, so that a screen reader announces a message that replaces one
        // still on screen as a new alert.
        label.visible = false;
        label.visible = true;
        lifetime.restart();
        root.open();
    }

    parent: T.Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? parent.height - height - bottomMargin : 0
    // Below every other popup, whose z is 0.
    z: -1
    bottomMargin: 24
    width: parent ? Math.min(600, implicitWidth, parent.width - 32) : implicitWidth
    padding: 0
    focus: false
    modal: false
    closePolicy: T.Popup.NoAutoClose

    implicitWidth: label.implicitWidth + 32
    implicitHeight: Math.max(48, label.implicitHeight + 28)

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150; easing.type: Easing.InCubic }
    }

    Timer {
        id: lifetime
        interval: root.duration
        onTriggered: root.close()
    }

    background: Rectangle {
        radius: 4
        color: Theme.inverseSurface
    }

    // Its parts are reached by id from its bindings and never restyled: nothing to defer.
    contentItem: Item { // qmllint disable deferred-property-id
        id: bar
        Text {
            id: label
            objectName: "snack-bar"
            x: 16
            width: bar.width - 32
            anchors.verticalCenter: parent.verticalCenter
            font: Theme.bodyMedium.font
            lineHeight: Theme.bodyMedium.lineHeight
            lineHeightMode: Text.FixedHeight
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            textFormat: Text.PlainText
            color: Theme.inverseOnSurface
            Accessible.role: Accessible.AlertMessage
            Accessible.name: label.text
        }
    }
}
