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
    // focus goes to the field that holds the text; the same message twice is still news.
    onFailed: {
        field.takeFocus();
        announcer.say(root.dialog.error);
    }

    actions: [
        TextButton {
            id: cancelButton
            objectName: "cancel-import"
            text: Texts.cancel
            enabled: !root.dialog.busy
            onClicked: root.dialog.cancel()
        },
        FilledButton {
            objectName: "confirm-import"
            text: root.dialog.busy ? Texts.saving : "가져오기"
            enabled: !root.dialog.busy
            onClicked: {
                // The syllable still being composed belongs to the text being saved.
                Composition.commitPending();
                root.dialog.importDocument();
            }
        }
    ]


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

            BodyText {
                width: form.width
                text: root.dialog.explanation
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
                    enabled: !root.dialog.busy
                    onEdited: (text) => root.dialog.text = text
                }
                BodyText {
                    width: form.width
                    leftPadding: 16
                    rightPadding: 16
                    visible: root.dialog.error.length > 0
                    text: root.dialog.error
                    color: Theme.error
                }
            }
        }
    }
}
