pragma ComponentBehavior: Bound
import QtQuick
import Quillmere

// Shows each dialog that the home state announces, and lets go of it once it has closed: the
// view first, then its controller, so that no binding reads a controller that is gone.
Item {
    id: root

    required property NotesHomeState state
    property int openCount: 0

    // The about box needs the app's licences, which the window owns.
    signal aboutRequested()

    Component {
        id: editorView
        NoteEditorView {}
    }
    Component {
        id: importView
        ImportDialogView {}
    }
    Component {
        id: exportView
        ExportDialogView {}
    }
    Component {
        id: deleteView
        DeleteConfirmationView {}
    }

    function show(component: Component, properties: var, controller: var) {
        const view = component.createObject(root, properties);
        if (!view) return;
        root.openCount += 1;
        view.closed.connect(() => {
            // The window may be going away with the dialog still open.
            if (!root) return;
            root.openCount -= 1;
            view.destroy();
            if (controller)
                controller.release();
        });
        view.open();
    }

    Connections {
        target: root.state
        function onEditorOpened(editor: NoteEditor) {
            root.show(editorView, { editor: editor }, editor);
        }
        function onImportOpened(dialog: ImportDialog) {
            root.show(importView, { dialog: dialog }, dialog);
        }
        function onExportOpened(dialog: ExportDialog) {
            root.show(exportView, { dialog: dialog }, dialog);
        }
        function onDeleteConfirmationOpened(confirmation: DeleteConfirmation) {
            root.show(deleteView, { confirmation: confirmation }, confirmation);
        }
        function onAboutRequested() {
            root.aboutRequested();
        }
    }
}
