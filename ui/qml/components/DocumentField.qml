pragma ComponentBehavior: Bound
import QtQuick
import Quillmere

// A multi-line text field in the outlined style for whole documents: it takes text of any length
// and stays responsive, because it lays out and draws only the lines in view. Otherwise it behaves
// as OutlinedTextArea.
OutlinedMultiLineField {
    id: root

    input: view
    textHeight: view.contentHeight
    lineSpacing: view.lineSpacing

    DocumentView {
        id: view
        objectName: root.identifier
        parent: root.area
        anchors.fill: parent
        clip: true
        focus: true
        activeFocusOnTab: true
        font: Qt.font({
            family: Theme.bodyLarge.font.family,
            pixelSize: Theme.bodyLarge.font.pixelSize
        })
        color: enabled ? Theme.onSurface : Theme.disabledContent
        selectionColor: Theme.primaryContainer
        selectedTextColor: Theme.onPrimaryContainer
        Accessible.role: Accessible.EditableText
        Accessible.multiLine: true
        Accessible.name: root.label
        // The message of a failed check, else the hint that shows while the field is empty.
        Accessible.description: root.errorText.length > 0 ? root.errorText : root.hint

        // In a form, Tab moves on to the next control as in every other field.
        Keys.onTabPressed: (event) => {
            view.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason);
            event.accepted = true;
        }
        Keys.onBacktabPressed: (event) => {
            view.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason);
            event.accepted = true;
        }

        TextCaret {
            view: view
        }

        TextContextMenu {
            target: view
        }
    }

    DocumentScrollBar {
        view: view
        parent: root.area
        x: root.area.width + 16 - width - 2
        height: view.height
    }
}
