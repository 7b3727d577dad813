pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as C
import Quillmere

// The note editor dialog, bound to a NoteEditor that owns its state and rules. It closes when the
// editor says so; the owner destroys it afterwards.
ControllerDialog {
    id: root

    required property NoteEditor dialog

    controller: root.dialog

    title: root.dialog.isNew ? Texts.newNote : "메모 수정"
    onFirstFocusWanted: titleField.takeFocus()

    // A save that fails moves the focus to where the user can mend it: the first field whose check
    // failed, else the title. A field in error says its message itself as it takes the focus (it
    // is the field's description), as a plain text field does; said once more as an announcement
    // it would be heard twice. Only what nothing else says is announced: a failed write, which
    // belongs to no field, and a message of the field that already has the focus (a click on
    // 저장 leaves it there).
    onFailed: {
        if (root.dialog.titleError.length > 0) root.focusOrSay(titleField, root.dialog.titleError);
        else if (root.dialog.urlError.length > 0) root.focusOrSay(urlField, root.dialog.urlError);
        else if (root.dialog.error.length > 0) {
            titleField.takeFocus();
            announcer.say(root.dialog.error);
        }
    }
    function focusOrSay(field: OutlinedTextField, words: string) {
        if (field.input.activeFocus) announcer.say(words);
        else field.takeFocus();
    }

    actions: [
        TextButton {
            objectName: "cancel-note"
            text: Texts.cancel
            enabled: !root.dialog.busy
            onClicked: root.dialog.cancel()
        },
        FilledButton {
            objectName: "save-note"
            text: root.dialog.busy ? Texts.saving : "저장"
            enabled: !root.dialog.busy
            onClicked: {
                // The syllable still being composed belongs to the text being saved.
                Composition.commitPending();
                root.dialog.save();
            }
        }
    ]


    Flickable {
        id: scroller
        anchors.fill: parent
        implicitWidth: 600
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
            // Room above the first field for its floating label.
            topPadding: 8
            spacing: 8

            OutlinedTextField {
                id: titleField
                width: form.width
                identifier: "note-title"
                label: "제목"
                limit: root.dialog.titleLimit
                text: root.dialog.title
                errorText: root.dialog.titleError
                enabled: !root.dialog.busy
                onEdited: (text) => root.dialog.title = text
            }
            OutlinedTextArea {
                width: form.width
                identifier: "note-body"
                label: "내용 (선택)"
                limit: root.dialog.bodyLimit
                minimumLines: 4
                maximumLines: 8
                text: root.dialog.body
                enabled: !root.dialog.busy
                onEdited: (text) => root.dialog.body = text
            }
            OutlinedTextField {
                id: urlField
                width: form.width
                identifier: "note-url"
                label: "링크 (선택)"
                hint: "https://example.com"
                limit: root.dialog.urlLimit
                inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                text: root.dialog.url
                errorText: root.dialog.urlError
                enabled: !root.dialog.busy
                onEdited: (text) => root.dialog.url = text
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
