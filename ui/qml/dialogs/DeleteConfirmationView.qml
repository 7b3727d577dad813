pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Quillmere

// Asks before a note is deleted. A click outside, Escape or back closes it without an answer,
// which deletes nothing.
ControllerDialog {
    id: root

    required property DeleteConfirmation dialog

    controller: root.dialog

    title: "메모를 삭제하시겠습니까?"
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onClosed: root.dialog.dismiss()
    // On the harmless answer: Delete then Space or Enter must not delete a note.
    onFirstFocusWanted: cancelButton.forceActiveFocus(Qt.TabFocusReason)

    actions: [
        TextButton {
            id: cancelButton
            text: Texts.cancel
            onClicked: root.dialog.dismiss()
        },
        FilledButton {
            objectName: "confirm-delete"
            text: "삭제"
            onClicked: root.dialog.confirm()
        }
    ]

    BodyText {
        width: 400
        text: root.dialog.text
    }
}
