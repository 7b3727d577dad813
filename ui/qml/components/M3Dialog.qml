pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Quillmere

// A modal dialog: rounded container in the high surface tone, headline title, content, and the
// actions at the bottom right. By default neither a click outside nor Escape closes it; whoever
// owns the dialog closes it. A back request (the Back key wherever the focus is in the dialog, or
// the mouse's back button over it) is reported through backRequested for the owner to decide.
T.Dialog {
    id: root

    // The buttons, left to right.
    property alias actions: actionRow.children
    // What a screen reader calls the dialog.
    property string spokenTitle: root.title

    signal backRequested()

    // Once the dialog has opened: the view gives the focus to its first item. Not emitted when the
    // user has already put the focus on something in the dialog, by clicking into a field or on a
    // button while it was still opening, so that the dialog does not take the focus from there.
    signal firstFocusWanted()

    onOpened: if (!root.focusChosenWhileOpening()) root.firstFocusWanted()

    function focusChosenWhileOpening(): bool {
        const own = root.contentItem ? root.contentItem.parent : null;
        let item = root.contentItem ? root.contentItem.Window.activeFocusItem : null;
        if (!own || item === own) return false;
        for (; item; item = item.parent) {
            if (item === own) return true;
        }
        return false;
    }

    parent: T.Overlay.overlay
    x: Math.round((parent.width - width) / 2)
    y: Math.round((parent.height - height) / 2)
    margins: 24
    padding: 24
    topPadding: 16
    bottomPadding: 24
    modal: true
    focus: true
    closePolicy: T.Popup.NoAutoClose

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding,
                            implicitHeaderWidth, implicitFooterWidth)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding
                             + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                             + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0))

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.OutCubic }
        NumberAnimation { property: "scale"; from: 0.96; to: 1; duration: 150; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100; easing.type: Easing.InCubic }
    }

    background: Rectangle {
        radius: 28
        color: Theme.surfaceContainerHigh

        // Over the whole dialog and above all its parts, so that a back click anywhere on it
        // arrives whatever lies under the pointer; it takes the back button only, so every other
        // click passes through to the controls. A mouse area, not a tap handler: Qt 6.4's Wayland
        // plugin reports every mouse as a touchpad with finger points, for which a tap handler
        // ignores its accepted buttons, and every left click closed the dialog.
        MouseArea {
            parent: root.contentItem ? root.contentItem.parent : null
            anchors.fill: parent
            z: 100
            acceptedButtons: Qt.BackButton
            onClicked: root.backRequested()
        }
    }

    // A shortcut rather than a key handler: the Back key must work while the focus is on the
    // dialog itself or on one of its buttons, which are outside the content's focus scope.
    Shortcut {
        sequence: "Back"
        // From the moment it shows, not only once its opening transition has ended.
        enabled: root.visible
        onActivated: root.backRequested()
    }

    // The title asks for the width of its whole line, measured apart from the text item: the
    // dialog grows to its implicit width, the popup then sets the header's width, and on Qt 6.8 an
    // eliding text's own implicit width changes with its width, which would bind the dialog's
    // width to itself.
    header: Item {
        implicitWidth: root.title.length > 0 ? Math.ceil(titleWidth.advanceWidth) + title.leftPadding + title.rightPadding : 0
        implicitHeight: root.title.length > 0 ? title.implicitHeight : 0
        visible: root.title.length > 0

        TextMetrics {
            id: titleWidth
            font: title.font
            text: title.text
        }

        Text {
            id: title
            width: parent.width
            text: root.title
            topPadding: 24
            leftPadding: 24
            rightPadding: 24
            font: Theme.headlineSmall.font
            lineHeight: Theme.headlineSmall.lineHeight
            lineHeightMode: Text.FixedHeight
            color: Theme.onSurface
            elide: Text.ElideRight
            // A dialog is read on its own: its title is its first level.
            property int headingLevel: 1
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }

    footer: Item {
        implicitWidth: actionRow.implicitWidth + 48
        implicitHeight: actionRow.implicitHeight + 24
        Row {
            id: actionRow
            anchors.right: parent.right
            anchors.rightMargin: 24
            spacing: 8
        }
    }

    // The popup's own item is the dialog a screen reader announces; QML reaches it only as the
    // parent of the content. Naming it also makes it accessible before a reader has asked.
    Binding {
        target: root.contentItem ? root.contentItem.parent : null
        property: "Accessible.name"
        value: root.spokenTitle
    }

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(Theme.scrim.r, Theme.scrim.g, Theme.scrim.b, 0.32)
    }

    // Screen readers read a dialog in the order of its items: title, content, then the buttons,
    // as on screen, whatever order the parts were assigned in.
    Component.onCompleted: {
        ItemOrder.placeBefore(root.header, root.contentItem);
        ItemOrder.placeAfter(root.footer, root.contentItem);
    }

    contentItem: FocusScope {
        implicitWidth: children.length > 0 ? children[0].implicitWidth : 0
        implicitHeight: children.length > 0 ? children[0].implicitHeight : 0
    }
}
