pragma ComponentBehavior: Bound
import QtQuick
import Quillmere

// The line under a text field: the validation message at the start in the error colour, the
// character counter at the end. Takes no room when both are empty.
Item {
    id: root

    property string errorText
    property string counterText

    implicitHeight: errorText.length > 0 || counterText.length > 0
                    ? Math.max(message.implicitHeight, counter.implicitHeight) + 4 : 0

    Text {
        id: message
        x: 16
        y: 4
        width: Math.max(0, root.width - 32 - (counter.text.length > 0 ? counter.implicitWidth + 16 : 0))
        text: root.errorText
        font: Theme.bodySmall.font
        lineHeight: Theme.bodySmall.lineHeight
        lineHeightMode: Text.FixedHeight
        wrapMode: Text.Wrap
        color: Theme.error
        Accessible.role: Accessible.StaticText
        Accessible.name: message.text
        Accessible.ignored: message.text.length === 0
    }
    Text {
        id: counter
        anchors.right: parent.right
        anchors.rightMargin: 16
        y: 4
        text: root.counterText
        font: Theme.bodySmall.font
        lineHeight: Theme.bodySmall.lineHeight
        lineHeightMode: Text.FixedHeight
        color: root.enabled ? Theme.onSurfaceVariant : Theme.disabledContent
        Accessible.role: Accessible.StaticText
        Accessible.name: counter.text
        Accessible.ignored: counter.text.length === 0
    }
}
