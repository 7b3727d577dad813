pragma ComponentBehavior: Bound
import QtQuick
import Quillmere

// Shows each dialog that the home state opens, in the view made for its controller's type, and
// lets go of it once it has closed: the view first, then its controller, so that no binding reads
// a controller that is gone. A new dialog adds one line to `routes`.
Item {
    id: root

    required property NotesHomeState state
    property int openCount: 0
    // The dialog being routed; each route's `shows` follows it.
    property DialogController routed: null

    // The user interface's own logging category, as the C++ side writes it.
    LoggingCategory {
        id: uiLog
        name: "quillmere.ui"
        defaultLogLevel: LoggingCategory.Warning
    }

    component Route: QtObject {
        required property bool shows
        required property Component view
    }
    readonly property list<Route> routes: [
        Route { shows: root.routed instanceof NoteEditor; view: Component { NoteEditorView {} } },
        Route { shows: root.routed instanceof ImportDialog; view: Component { ImportDialogView {} } },
        Route { shows: root.routed instanceof ExportDialog; view: Component { ExportDialogView {} } },
        Route { shows: root.routed instanceof DeleteConfirmation; view: Component { DeleteConfirmationView {} } }
    ]

    function viewOf(dialog: DialogController): Component {
        root.routed = dialog;
        let found = null;
        for (let i = 0; i < root.routes.length && !found; ++i) {
            if (root.routes[i].shows) found = root.routes[i].view;
        }
        root.routed = null;
        return found;
    }

    function show(dialog: DialogController) {
        const route = root.viewOf(dialog);
        const view = route ? route.createObject(root, { dialog: dialog }) : null;
        if (!view) {
            // A controller without a view would wait for a close that never comes.
            console.warn(uiLog, "no view shows", dialog);
            dialog.release();
            return;
        }
        root.openCount += 1;
        view.closed.connect(() => {
            // The window may be going away with the dialog still open.
            if (!root) return;
            root.openCount -= 1;
            view.destroy();
            dialog.release();
        });
        view.open();
    }

    Connections {
        target: root.state
        function onDialogOpened(dialog: DialogController) {
            root.show(dialog);
        }
    }
}
