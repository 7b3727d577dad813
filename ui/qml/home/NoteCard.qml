pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Quillmere

// One note in the list: the whole card is one tap target that opens the note; the delete button
// beside it asks to delete the note and is not also a tap on the card. Enter or Space opens the
// focused card, Delete asks to delete it.
T.AbstractButton {
    id: root

    required property string noteId
    required property string title
    required property string body
    required property string url
    required property string dateLabel
    required property bool untitled

    // Set while the list keeps the card aside for reuse: it still holds its last note then, and
    // must not answer to that note's identifiers.
    property bool pooled: false

    signal deleteRequested()

    objectName: root.pooled ? "" : "note-" + root.noteId
    implicitHeight: content.implicitHeight + 32
    padding: 16
    // The list is one Tab stop and the arrow keys move between its cards: HomeView makes only the
    // current card a Tab stop.
    Accessible.role: Accessible.Button
    Accessible.name: root.title
    Accessible.description: root.spokenDetails()
    // A card kept aside for reuse is off screen and holds a note that is not listed.
    Accessible.ignored: root.pooled

    // The body as the card shows it (cut after its third line), the link and the date, one a line.
    function spokenDetails(): string {
        const lines = [];
        if (bodyText.visible) {
            let shown = root.body;
            // Where the text is cut depends on the width the card gives it.
            if (bodyText.truncated && bodyText.width > 0) shown = ShownText.of(bodyText);
            lines.push(shown);
        }
        if (root.url.length > 0) lines.push(root.url);
        lines.push(root.dateLabel);
        return lines.join("\n");
    }

    Keys.onDeletePressed: if (root.enabled) root.deleteRequested()

    background: Rectangle {
        radius: 12
        color: Theme.surfaceContainerLow
        border.width: 1
        border.color: Theme.outlineVariant

        StateLayer {
            radius: parent.radius
            control: root
            color: Theme.onSurface
        }
        FocusRing {
            control: root
            innerRadius: parent.radius
        }
    }

    // Plain positioning rather than layouts: each text is given its width once and laid out once,
    // which keeps making a card cheap while the search adds and removes cards on every keystroke.
    // Its parts are reached by id from its bindings and never restyled: nothing to defer.
    contentItem: Item { // qmllint disable deferred-property-id
        id: content
        implicitHeight: Math.max(texts.implicitHeight, deleteButton.implicitHeight - 8)

        Column {
            id: texts
            width: content.width - deleteButton.width - 8
            spacing: 4

            Text {
                width: texts.width
                text: root.title
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                font: Theme.titleMedium.font
                lineHeight: Theme.titleMedium.lineHeight
                lineHeightMode: Text.FixedHeight
                // The placeholder of a note without a title must not pass for a title.
                color: !root.enabled ? Theme.disabledContent : root.untitled ? Theme.onSurfaceVariant : Theme.onSurface
            }
            Text {
                id: bodyText
                width: texts.width
                visible: root.body.length > 0
                text: root.body
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                textFormat: Text.PlainText
                font: Theme.bodyMedium.font
                lineHeight: Theme.bodyMedium.lineHeight
                lineHeightMode: Text.FixedHeight
                color: root.enabled ? Theme.onSurfaceVariant : Theme.disabledContent
            }
            Text {
                width: texts.width
                visible: root.url.length > 0
                text: root.url
                maximumLineCount: 1
                elide: Text.ElideRight
                textFormat: Text.PlainText
                font: Theme.bodyMedium.font
                color: root.enabled ? Theme.primary : Theme.disabledContent
            }
            Text {
                width: texts.width
                text: root.dateLabel
                font: Theme.bodySmall.font
                lineHeight: Theme.bodySmall.lineHeight
                lineHeightMode: Text.FixedHeight
                color: root.enabled ? Theme.onSurfaceVariant : Theme.disabledContent
            }
        }

        IconButton {
            id: deleteButton
            anchors.right: parent.right
            // Centred on the title's first line rather than on the card's padding.
            y: -8
            objectName: root.pooled ? "" : "delete-" + root.noteId
            glyph: Icons.deleteOutline
            toolTip: "메모 삭제"
            // Which note it deletes, for whoever cannot see the card beside it.
            Accessible.name: toolTip + ": " + root.title
            Accessible.ignored: root.pooled
            // Reached with the Delete key on its card rather than as a Tab stop of its own.
            focusPolicy: Qt.NoFocus
            enabled: root.enabled
            onClicked: root.deleteRequested()
        }
    }
}
