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

    title: "JSON 가져오기"
    onBackRequested: root.dialog.requestBack()

    actions: [
        TextButton {
            objectName: "cancel-import"
            text: "취소"
            enabled: !root.dialog.saving
            onClicked: root.dialog.cancel()
        },
        FilledButton {
            objectName: "confirm-import"
            text: (root.dialog.saving ? "저장 중..." : "가져오기")
            enabled: !root.dialog.saving
            onClicked: {
                // The syllable still being composed belongs to the text being saved.
                Composition.commitPending();
                root.dialog.importDocument();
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
                text: "기존 메모와 합칩니다. 같은 ID는 수정 시각이 더 최신인 메모를 사용하고, 시각이 같으면 기존 메모를 유지합니다. JSON은 최대 2 MiB, 전체 메모는 최대 1,000개입니다."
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
                    label: "JSON 붙여넣기"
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
