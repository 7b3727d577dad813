pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as C
import Quillmere

// A multi-line text field in the outlined style. Between minimumLines and maximumLines tall; past
// that the text scrolls inside the field. Otherwise it behaves as OutlinedTextField.
OutlinedMultiLineField {
    id: root

    input: input
    textHeight: input.contentHeight
    lineSpacing: Math.ceil(metrics.lineSpacing)

    FontMetrics {
        id: metrics
        font: input.font
    }

    Flickable {
        id: scroller
        parent: root.area
        anchors.fill: parent
        contentWidth: width
        contentHeight: input.contentHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height

        function showRectangle(r) {
            if (r.y < contentY)
                contentY = r.y;
            else if (r.y + r.height > contentY + height)
                contentY = r.y + r.height - height;
        }

        C.ScrollBar.vertical: C.ScrollBar {
            parent: root.area
            x: root.area.width + 16 - width - 2
            height: scroller.height
            policy: scroller.interactive ? C.ScrollBar.AsNeeded : C.ScrollBar.AlwaysOff
            Accessible.name: root.label
        }

        TextEdit {
            id: input
            objectName: root.identifier
            width: scroller.width
            focus: true
            activeFocusOnTab: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            font: Theme.bodyLarge.font
            color: enabled ? Theme.onSurface : Theme.disabledContent
            selectionColor: Theme.primaryContainer
            selectedTextColor: Theme.onPrimaryContainer
            // Set explicitly: attaching a name alone leaves a multi-line field without the text
            // role, and a screen reader then can neither read nor edit its content.
            Accessible.role: Accessible.EditableText
            Accessible.multiLine: true
            Accessible.name: root.label
            Accessible.description: root.errorText.length > 0 ? root.errorText : root.hint

            // The text a screen reader last heard of, to tell it what each change removed and
            // added.
            property string spokenText

            // In a form, Tab moves on to the next control as in every other field; a note body
            // has no use for tab characters typed by hand (a pasted one is kept).
            Keys.onTabPressed: (event) => {
                input.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason);
                event.accepted = true;
            }
            Keys.onBacktabPressed: (event) => {
                input.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason);
                event.accepted = true;
            }

            onCursorRectangleChanged: scroller.showRectangle(cursorRectangle)
            onTextChanged: {
                if (input.activeFocus) AccessibleText.changed(input, input.spokenText, input.text);
                input.spokenText = input.text;
            }

            TextContextMenu {
                target: input
            }
        }
    }
}
