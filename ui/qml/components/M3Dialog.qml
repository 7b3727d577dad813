pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Quillmere

// A modal dialog: rounded container in the high surface tone, headline title, content, and the
// actions at the bottom right. Neither a click outside nor Escape closes it; whoever owns the
// dialog closes it. A back request (the Back key, or the mouse's back button over the dialog)
// is reported through backRequested for the owner to decide.
T.Dialog {
    id: root

    // The buttons, left to right.
    property list<Item> actions

    signal backRequested()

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
    }

    header: Text {
        text: root.title
        visible: text.length > 0
        topPadding: 24
        leftPadding: 24
        rightPadding: 24
        font: Theme.headlineSmall.font
        lineHeight: Theme.headlineSmall.lineHeight
        lineHeightMode: Text.FixedHeight
        color: Theme.onSurface
        elide: Text.ElideRight
    }

    footer: Item {
        implicitWidth: actionRow.implicitWidth + 48
        implicitHeight: actionRow.implicitHeight + 24
        Row {
            id: actionRow
            anchors.right: parent.right
            anchors.rightMargin: 24
            spacing: 8
            children: root.actions
        }
    }

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(Theme.scrim.r, Theme.scrim.g, Theme.scrim.b, 0.32)
    }

    contentItem: FocusScope {
        implicitWidth: children.length > 0 ? children[0].implicitWidth : 0
        implicitHeight: children.length > 0 ? children[0].implicitHeight : 0
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Back) {
                event.accepted = true;
                root.backRequested();
            }
        }
        TapHandler {
            acceptedButtons: Qt.BackButton
            onTapped: root.backRequested()
        }
    }
}
