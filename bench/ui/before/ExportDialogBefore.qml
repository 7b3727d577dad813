pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as C
import QtQuick.Templates as T
import Quillmere

// The export dialog as it was before its text became a DocumentText: a read-only TextEdit that
// lays out the whole document, with the item that was then SelectableText written in place. Kept
// only for comparison in bench_long_text; the app uses ExportDialogView.

// The whole collection as one notes document: selectable text to copy by hand, and a button that
// copies all of it. A click outside, Escape or back closes it; it stays open after a copy.
M3Dialog {
    id: root

    required property ExportDialog dialog

    title: "JSON 내보내기"
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onBackRequested: root.dialog.requestBack()
    onClosed: root.dialog.cancel()

    actions: [
        TextButton {
            text: "닫기"
            onClicked: root.dialog.cancel()
        },
        FilledButton {
            objectName: "copy-export"
            text: "복사"
            glyph: Icons.contentCopy
            enabled: !root.dialog.saving
            onClicked: root.dialog.copy()
        }
    ]

    Connections {
        target: root.dialog
        function onClosed() {
            root.close();
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        implicitWidth: 640
        implicitHeight: content.implicitHeight
        contentWidth: width
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        C.ScrollBar.vertical: C.ScrollBar {}

        Column {
            id: content
            width: scroller.width
            spacing: 16

            Text {
                width: content.width
                text: "복사한 JSON을 파일로 보관하거나 다른 기기에서 가져올 수 있습니다."
                wrapMode: Text.Wrap
                font: Theme.bodyMedium.font
                lineHeight: Theme.bodyMedium.lineHeight
                lineHeightMode: Text.FixedHeight
                color: Theme.onSurfaceVariant
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            // The document sits in a container of its own, set apart from the dialog's text.
            Rectangle {
                width: content.width
                height: documentText.implicitHeight + 24
                radius: 12
                color: Theme.surfaceContainerHighest

                TextEdit {
                    id: documentText
                    objectName: "export-json"
                    x: 12
                    y: 12
                    width: parent.width - 24
                    readOnly: true
                    selectByMouse: true
                    selectByKeyboard: true
                    activeFocusOnTab: true
                    persistentSelection: true
                    // A document has few break opportunities; breaking anywhere keeps the layout
                    // linear in its length where a word wrap searches for the next break point on
                    // every line.
                    wrapMode: TextEdit.WrapAnywhere
                    textFormat: TextEdit.PlainText
                    font.family: Theme.bodyMedium.font.family
                    font.pixelSize: 12
                    color: Theme.onSurface
                    selectionColor: Theme.primaryContainer
                    selectedTextColor: Theme.onPrimaryContainer
                    // Given once the item is complete: a long document handed over while the
                    // item is still being created is laid out by a path that does not finish in
                    // minutes at the size of a full collection; handed over afterwards it takes
                    // about a second.
                    Component.onCompleted: text = Qt.binding(() => root.dialog.document)
                    Accessible.role: Accessible.EditableText
                    Accessible.readOnly: true
                    Accessible.multiLine: true
                    Accessible.name: "JSON 내보내기"

                    TextContextMenu {
                        target: documentText
                    }
                }
            }
        }
    }
}
