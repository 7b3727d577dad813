pragma ComponentBehavior: Bound
import QtQuick
import Quillmere

// Read-only text that the user can select with the mouse or the keyboard and copy, with the
// standard right-click menu. Screen readers read it as text with its content.
TextEdit {
    id: root

    property int pixelSize: Theme.bodyMedium.size

    readOnly: true
    selectByMouse: true
    selectByKeyboard: true
    activeFocusOnTab: true
    persistentSelection: true
    // A document has few break opportunities; breaking anywhere keeps the layout linear in its
    // length where a word wrap searches for the next break point on every line.
    wrapMode: TextEdit.WrapAnywhere
    textFormat: TextEdit.PlainText
    font.family: Theme.bodyMedium.font.family
    font.pixelSize: root.pixelSize
    color: Theme.onSurface
    selectionColor: Theme.primaryContainer
    selectedTextColor: Theme.onPrimaryContainer
    Accessible.role: Accessible.EditableText
    Accessible.readOnly: true
    Accessible.multiLine: true

    TextContextMenu {
        target: root
    }
}
