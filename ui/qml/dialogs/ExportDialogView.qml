pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Quillmere

// The whole collection as one notes document: selectable text to copy by hand, and a button that
// copies all of it. A click outside, Escape or back closes it; it stays open after a copy.
ControllerDialog {
    id: root

    required property ExportDialog dialog

    controller: root.dialog

    title: Texts.exportNotes
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onClosed: root.dialog.cancel()
    onFirstFocusWanted: copyButton.forceActiveFocus(Qt.TabFocusReason)

    actions: [
        TextButton {
            text: "닫기"
            onClicked: root.dialog.cancel()
        },
        FilledButton {
            id: copyButton
            objectName: "copy-export"
            text: "복사"
            glyph: Icons.contentCopy
            enabled: !root.dialog.busy
            onClicked: root.dialog.copy()
        }
    ]

    Item {
        id: content
        anchors.fill: parent
        implicitWidth: 640
        // As tall as the document needs; a dialog never grows past the window, and then the
        // document scrolls in its own box.
        implicitHeight: explanation.implicitHeight + 16 + documentText.implicitHeight + 24

        BodyText {
            id: explanation
            width: content.width
            text: "복사한 JSON을 파일로 보관하거나 다른 기기에서 가져올 수 있습니다."
        }
        // The document sits in a container of its own, set apart from the dialog's text.
        Rectangle {
            y: explanation.height + 16
            width: content.width
            height: Math.max(0, content.height - y)
            radius: 12
            color: Theme.surfaceContainerHighest

            DocumentText {
                id: documentText
                identifier: "export-json"
                x: 12
                y: 12
                width: parent.width - 24
                height: Math.max(0, parent.height - 24)
                pixelSize: 12
                text: root.dialog.document
                accessibleName: root.title
            }
        }
    }
}
