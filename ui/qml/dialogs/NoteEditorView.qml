pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as C
import Quillmere

// The note editor dialog, bound to a NoteEditor that owns its state and rules. It closes when the
// editor says so; the owner destroys it afterwards.
M3Dialog {
    id: root

    required property NoteEditor editor

    title: root.editor.heading
    onBackRequested: root.editor.requestBack()
    onOpened: titleField.takeFocus()

    // A save that fails is said aloud, and the focus goes to where the user can mend it: the first
    // field whose check failed, else the title once the fields take input again.
    function reportChecks() {
        const messages = [root.editor.titleError, root.editor.urlError].filter((m) => m.length > 0);
        if (messages.length === 0) return;
        if (root.editor.titleError.length > 0) titleField.takeFocus();
        else urlField.takeFocus();
        announcer.say(messages.join(" "));
    }
    function reportFailure() {
        if (root.editor.saving || root.editor.error.length === 0) return;
        titleField.takeFocus();
        announcer.say(root.editor.error);
    }

    actions: [
        TextButton {
            objectName: "cancel-note"
            text: root.editor.cancelLabel
            enabled: !root.editor.saving
            onClicked: root.editor.cancel()
        },
        FilledButton {
            objectName: "save-note"
            text: root.editor.saveLabel
            enabled: !root.editor.saving
            onClicked: {
                // The syllable still being composed belongs to the text being saved.
                Composition.commitPending();
                root.editor._save();
                // The checks run before the save returns; a save that passed them is reported
                // when it ends.
                if (!root.editor.saving) root.reportChecks();
            }
        }
    ]

    Connections {
        target: root.editor
        function onClosed() {
            root.close();
        }
        function onErrorChanged() {
            Qt.callLater(root.reportFailure);
        }
    }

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
            Accessible.name: root.editor.heading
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
                label: root.editor.titleLabel
                limit: root.editor.titleLimit
                text: root.editor.title
                errorText: root.editor.titleError
                enabled: !root.editor.saving
                onEdited: (text) => root.editor.title = text
            }
            OutlinedTextArea {
                width: form.width
                identifier: "note-body"
                label: root.editor.bodyLabel
                limit: root.editor.bodyLimit
                minimumLines: 4
                maximumLines: 8
                text: root.editor.body
                enabled: !root.editor.saving
                onEdited: (text) => root.editor.body = text
            }
            OutlinedTextField {
                id: urlField
                width: form.width
                identifier: "note-url"
                label: root.editor.urlLabel
                hint: root.editor.urlHint
                limit: root.editor.urlLimit
                inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                text: root.editor.url
                errorText: root.editor.urlError
                enabled: !root.editor.saving
                onEdited: (text) => root.editor.url = text
            }
            Text {
                width: form.width
                leftPadding: 16
                rightPadding: 16
                visible: root.editor.error.length > 0
                text: root.editor.error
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
