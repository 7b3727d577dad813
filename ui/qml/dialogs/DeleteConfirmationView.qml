pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Quillmere

// Asks before a note is deleted. A click outside, Escape or back closes it without an answer,
// which deletes nothing.
M3Dialog {
    id: root

    required property DeleteConfirmation confirmation

    title: root.confirmation.heading
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onBackRequested: root.confirmation.requestBack()
    onClosed: root.confirmation.dismiss()
    // On the harmless answer: Delete then Space or Enter must not delete a note.
    onOpened: cancelButton.forceActiveFocus(Qt.TabFocusReason)

    actions: [
        TextButton {
            id: cancelButton
            text: root.confirmation.cancelLabel
            onClicked: root.confirmation.dismiss()
        },
        FilledButton {
            objectName: "confirm-delete"
            text: root.confirmation.deleteLabel
            onClicked: root.confirmation.confirm()
        }
    ]

    Connections {
        target: root.confirmation
        function onClosed() {
            root.close();
        }
    }

    Text {
        width: 400
        text: root.confirmation.text
        wrapMode: Text.Wrap
        font: Theme.bodyMedium.font
        lineHeight: Theme.bodyMedium.lineHeight
        lineHeightMode: Text.FixedHeight
        color: Theme.onSurfaceVariant
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
