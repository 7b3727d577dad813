import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Quillmere

// The main window: the app bar, the home screen in its centred frame, the floating button, the
// one snack-bar host, and the dialogs the home state announces.
ApplicationWindow {
    id: window

    required property NotesHomeState state
    required property LicenceListModel licences

    width: 1024
    height: 768
    minimumWidth: 360
    minimumHeight: 480
    // The app shows the window once the notes are read (NotesApp), so that its first frame holds them.
    visible: false
    // Set by the app once the window's first frame is on screen (NotesApp).
    property bool drawn: false
    title: "Quillmere"
    color: Theme.background
    // One fixed light theme: the system's dark appearance changes nothing.
    Material.theme: Material.Light
    Material.accent: Theme.primary
    Material.primary: Theme.primary
    Material.background: Theme.background
    Material.foreground: Theme.onSurface

    header: AppBar {
        state: window.state
    }

    HomeView {
        id: home
        anchors.fill: parent
        state: window.state
        dialogOpen: dialogs.openCount > 0
        cardsAhead: window.drawn
    }

    Loader {
        // Present only while a note may be written: absent, not merely disabled, otherwise.
        active: window.state.canEdit
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        sourceComponent: ExtendedFab {
            objectName: "new-note"
            text: Texts.newNote
            glyph: Icons.add
            // Built in this file's context, where `window` resolves; the file cannot be marked Bound,
            // as the app creates it from C++.
            onClicked: window.state.newNote() // qmllint disable unqualified
        }
    }

    SnackBarHost {
        id: snackBar
        // Above the floating button while it is there, as the button's own messages should be.
        bottomMargin: window.state.canEdit ? 24 + 56 + 16 : 24
    }

    DialogHost {
        id: dialogs
        state: window.state
    }

    // The about box is made the first time it is asked for: most sessions never open it, and
    // making it with the window was a third of the window's making at start.
    Loader {
        id: about
        readonly property bool shown: about.item !== null && (about.item as AboutDialog).visible
        active: false
        sourceComponent: AboutDialog {
            // Built in this file's context, where `window` resolves (see the floating button).
            applicationName: window.title // qmllint disable unqualified
            versionText: window.state.version // qmllint disable unqualified
            licences: window.licences // qmllint disable unqualified
        }

        function open() {
            about.active = true;
            (about.item as AboutDialog).open();
        }
    }

    Connections {
        target: window.state
        function onMessage(text: string) {
            snackBar.show(text);
        }
        function onAboutRequested() {
            about.open();
        }
    }

    Shortcut {
        // StandardKey (QtGui's standard shortcuts) is unknown to the linter of Qt 6.4.
        sequence: StandardKey.Find // qmllint disable unqualified
        enabled: dialogs.openCount === 0 && !about.shown && home.searchAvailable
        onActivated: home.focusSearch()
    }
    Shortcut {
        // StandardKey (QtGui's standard shortcuts) is unknown to the linter of Qt 6.4.
        sequence: StandardKey.New // qmllint disable unqualified
        enabled: dialogs.openCount === 0 && !about.shown && window.state.canEdit
        onActivated: window.state.newNote()
    }
}
