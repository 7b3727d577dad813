pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as C
import Quillmere

// The import dialog as it was before its paste field became a DocumentField: an OutlinedTextArea,
// that is a TextEdit that lays out the whole text again on every change. Kept only for comparison
// in bench_long_text; the app uses ImportDialogView.

// The import dialog, bound to an ImportDialog that owns its state and rules. The paste field does
// not take the focus at open. It closes when the controller says so; the owner destroys it.
M3Dialog {
    id: root

    required property ImportDialog dialog

    title: root.dialog.heading
    onBackRequested: root.dialog.requestBack()

    actions: [
        TextButton {
            objectName: "cancel-import"
            text: root.dialog.cancelLabel
            enabled: !root.dialog.saving
            onClicked: root.dialog.cancel()
        },
        FilledButton {
            objectName: "confirm-import"
            text: root.dialog.importLabel
            enabled: !root.dialog.saving
            onClicked: {
                // The syllable still being composed belongs to the text being saved.
                Composition.commitPending();
                root.dialog._import();
            }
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
        implicitHeight: form.implicitHeight
        contentWidth: width
        contentHeight: form.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        C.ScrollBar.vertical: C.ScrollBar {}

        Column {
            id: form
            width: scroller.width
            spacing: 16

            Text {
                width: form.width
                text: root.dialog.explanation
                wrapMode: Text.Wrap
                font: Theme.bodyMedium.font
                lineHeight: Theme.bodyMedium.lineHeight
                lineHeightMode: Text.FixedHeight
                color: Theme.onSurfaceVariant
            }
            Column {
                width: form.width
                spacing: 4

                OutlinedTextArea {
                    id: field
                    width: form.width
                    identifier: "import-json"
                    label: root.dialog.fieldLabel
                    limit: root.dialog.textLimit
                    showCounter: false
                    minimumLines: 6
                    maximumLines: 12
                    text: root.dialog.text
                    enabled: !root.dialog.saving
                    onEdited: (text) => root.dialog.text = text
                }
                // The field then skipped optional glyph shaping, kerning and tracking, which roughly
                // halved the time to lay out one long line (its `plainLayout`).
                Binding {
                    target: field.input
                    property: "font"
                    value: Qt.font({
                        family: Theme.bodyLarge.font.family,
                        pixelSize: Theme.bodyLarge.font.pixelSize,
                        letterSpacing: 0,
                        kerning: false,
                        preferShaping: false
                    })
                }
                Text {
                    width: form.width
                    leftPadding: 16
                    rightPadding: 16
                    visible: root.dialog.error.length > 0
                    text: root.dialog.error
                    wrapMode: Text.Wrap
                    font: Theme.bodyMedium.font
                    lineHeight: Theme.bodyMedium.lineHeight
                    lineHeightMode: Text.FixedHeight
                    color: Theme.error
                }
            }
        }
    }
}
