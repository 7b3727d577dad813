pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as C
import Quillmere

// The import dialog, bound to an ImportDialog that owns its state and rules. The paste field does
// not take the focus at open. It closes when the controller says so; the owner destroys it.
ControllerDialog {
    id: root

    required property ImportDialog dialog

    controller: root.dialog

    title: Texts.importNotes
    // The paste field does not take the focus when the dialog opens; the harmless button does.
    onFirstFocusWanted: cancelButton.forceActiveFocus(Qt.TabFocusReason)

    // A document that is refused, or an import that could not be saved, is said aloud, and the
    // focus goes to the field that holds the text once it takes input again.
    function reportError() {
        if (root.dialog.saving || root.dialog.error.length === 0) return;
        field.takeFocus();
        announcer.say(root.dialog.error);
    }

    actions: [
        TextButton {
            id: cancelButton
            objectName: "cancel-import"
            text: Texts.cancel
            enabled: !root.dialog.saving
            onClicked: root.dialog.cancel()
        },
        FilledButton {
            objectName: "confirm-import"
            text: root.dialog.saving ? Texts.saving : "가져오기"
            enabled: !root.dialog.saving
            onClicked: {
                // The syllable still being composed belongs to the text being saved.
                Composition.commitPending();
                root.dialog.importDocument();
                // A refused document is known before the call returns, and the same message
                // twice is still news.
                if (!root.dialog.saving) root.reportError();
            }
        }
    ]

    Connections {
        target: root.dialog
        function onSavingChanged() {
            if (!root.dialog.saving) reportOnceSettled.restart();
        }
    }
    // At once, but after every change that ended the import has been applied.
    Timer {
        id: reportOnceSettled
        interval: 0
        onTriggered: root.reportError()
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
        C.ScrollBar.vertical: C.ScrollBar {
            Accessible.name: root.title
        }

        // Inside the scrolling content, where it takes no room: the dialog sizes itself by its
        // content's one child.
        Announcer {
            id: announcer
        }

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
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Column {
                width: form.width
                spacing: 4

                DocumentField {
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
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }
}
