pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as C
import QtQuick.Controls.Material.impl as MaterialImpl
import QtQuick.Templates as T
import Quillmere

// The licences of everything the app ships, on a page that covers the window. The texts are read
// when the page first opens; a licence whose text could not be read shows one line in its place.
// Escape, Back or the Close button closes it.
T.Popup {
    id: root

    required property string applicationName
    required property string versionText
    required property LicenceListModel licences

    // The toolkit's own labels.
    readonly property string pageTitle: "Licenses"
    readonly property string closeLabel: "Close"
    readonly property string loadingLabel: "Loading licenses"
    // Popups sit outside the window's own items and inherit no mirroring from them.
    readonly property bool rightToLeft: root.mirrored || Application.layoutDirection === Qt.RightToLeft

    objectName: "licence-page"
    parent: T.Overlay.overlay
    x: 0
    y: 0
    width: root.parent ? root.parent.width : 0
    height: root.parent ? root.parent.height : 0
    padding: 0
    modal: true
    dim: false
    focus: true
    closePolicy: T.Popup.CloseOnEscape
    onAboutToShow: {
        list.showTop();
        root.licences.collect();
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100; easing.type: Easing.InCubic }
    }

    // The popup's own item is the page a screen reader announces; QML reaches it only as the
    // parent of the content.
    Binding {
        target: page.parent
        property: "Accessible.name"
        value: root.pageTitle
    }

    // The same background as every other screen of the app.
    background: Rectangle {
        color: Theme.background
    }

    // Its parts are reached by id from its bindings and never restyled: nothing to defer.
    contentItem: FocusScope { // qmllint disable deferred-property-id
        id: page
        LayoutMirroring.enabled: root.rightToLeft
        LayoutMirroring.childrenInherit: true
        focus: true
        // Back belongs to the page while it is open, not to the about box's shortcut beneath it.
        Keys.onShortcutOverride: (event) => event.accepted = event.key === Qt.Key_Back
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Back) {
                event.accepted = true;
                root.close();
            }
        }
        // A mouse area, not a tap handler, for the reason given in M3Dialog.qml: under Wayland a
        // tap handler took every left click on the page as the back button.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.BackButton
            onClicked: root.close()
        }

        Item {
            id: topBar
            anchors.left: page.left
            anchors.right: page.right
            anchors.top: page.top
            height: 64

            IconButton {
                id: closeButton
                objectName: "close-licenses"
                anchors.left: topBar.left
                anchors.leftMargin: 8
                anchors.verticalCenter: topBar.verticalCenter
                glyph: Icons.close
                toolTip: root.closeLabel
                iconColor: Theme.onSurface
                onClicked: root.close()
            }
            Text {
                anchors.left: closeButton.right
                anchors.right: topBar.right
                anchors.leftMargin: 16
                anchors.rightMargin: 24
                anchors.verticalCenter: topBar.verticalCenter
                text: root.pageTitle
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                font: Theme.titleLarge.font
                lineHeight: Theme.titleLarge.lineHeight
                lineHeightMode: Text.FixedHeight
                color: Theme.onSurface
                property int headingLevel: 1
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }

        ListView {
            id: list
            objectName: "licence-list"
            Accessible.role: Accessible.List
            Accessible.name: root.pageTitle

            // The texts keep a readable measure on a wide window, centred; the scroll bar stays at
            // the window's edge.
            readonly property real sideMargin: Math.max(24, Math.round((list.width - 720) / 2))

            function showTop() {
                list.contentY = -list.topMargin;
            }

            anchors.left: page.left
            anchors.right: page.right
            anchors.top: topBar.bottom
            anchors.bottom: page.bottom
            topMargin: heading.height + 32
            bottomMargin: 24
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            activeFocusOnTab: true
            // The arrow and page keys scroll the texts as soon as the page opens.
            focus: true
            model: root.licences
            // The heading sits in the top margin; when the margin or the rows change under a list
            // still at its top, it stays in view.
            onTopMarginChanged: list.showTop()
            onCountChanged: if (list.count > 0 && !list.moving) list.showTop()
            C.ScrollBar.vertical: C.ScrollBar {
                Accessible.name: root.pageTitle
            }

            delegate: Text {
                id: row

                required property int kind
                required text

                readonly property bool isHeading: row.kind === LicenceListModel.Heading
                readonly property textStyle style: row.isHeading ? Theme.titleMedium : Theme.bodyMedium

                width: list.width
                leftPadding: list.sideMargin
                rightPadding: list.sideMargin
                topPadding: row.kind === LicenceListModel.Paragraph ? 0 : 24
                bottomPadding: row.isHeading ? 8 : 0
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                font: row.style.font
                lineHeight: row.style.lineHeight
                lineHeightMode: Text.FixedHeight
                color: row.kind === LicenceListModel.Failure ? Theme.error
                     : row.isHeading ? Theme.onSurface : Theme.onSurfaceVariant
                property int headingLevel: 2
                Accessible.role: row.isHeading ? Accessible.Heading : Accessible.StaticText
                Accessible.name: row.text
                // A blank line between paragraphs is room on screen, not something to read.
                Accessible.ignored: row.text.trim().length === 0
            }
        }

        // The heading and the loading indicator ride in the list's content, above and in place of
        // the first row, so that they scroll with the texts. Not the list's header: Qt 6.4 builds a
        // header in a context of its own, where a bound component may not be created.
        AppHeading {
            id: heading
            parent: list.contentItem
            x: list.sideMargin
            y: -list.topMargin + 24
            width: list.width - 2 * list.sideMargin
            applicationName: root.applicationName
            versionText: root.versionText
            showsLegalLine: false
        }

        T.BusyIndicator {
            objectName: "licence-loading"
            parent: list.contentItem
            x: Math.round((list.width - width) / 2)
            y: 24
            running: root.licences.loading
            visible: running
            implicitWidth: 48
            implicitHeight: 48
            Accessible.name: root.loadingLabel
            contentItem: MaterialImpl.BusyIndicatorImpl {
                implicitWidth: 48
                implicitHeight: 48
                color: Theme.primary
                running: root.licences.loading
            }
        }
    }
}
