pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as C
import QtQuick.Templates as T
import Quillmere

// The about box: the app's icon, name and version, where the notes are kept, and the way to the
// licences of what the app ships. It holds nothing that could be lost, so a click outside, Escape
// and Back all close it.
M3Dialog {
    id: root

    required property string applicationName
    required property string versionText
    required property LicenceListModel licences
    // Legal text under the version, in small type; the app has none.
    property string legalText: ""

    // The app's own texts.
    readonly property string aboutTitle: "Quillmere"
    readonly property string storageText:
        "메모는 이 기기 또는 브라우저에 저장됩니다. 서버 로그인이나 자동 기기 동기화는 제공하지 않습니다."
    readonly property string backupText: "앱 삭제나 브라우저 데이터 삭제 전에 JSON을 내보내 보관하십시오."
    // The toolkit's own labels.
    readonly property string viewLicensesLabel: "View licenses"
    readonly property string closeLabel: "Close"
    readonly property string accessibleTitle: "About " + root.applicationName
    // Popups sit outside the window's own items and inherit no mirroring from them.
    readonly property bool rightToLeft: root.mirrored || Application.layoutDirection === Qt.RightToLeft

    objectName: "about-dialog"
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    topPadding: 24
    onBackRequested: root.close()
    onFirstFocusWanted: closeButton.forceActiveFocus(Qt.TabFocusReason)

    spokenTitle: root.accessibleTitle

    actions: [
        TextButton {
            objectName: "view-licenses"
            text: root.viewLicensesLabel
            onClicked: licencePage.open()
        },
        TextButton {
            id: closeButton
            objectName: "close-about"
            text: root.closeLabel
            onClicked: root.close()
        }
    ]

    Flickable {
        id: scroller
        anchors.fill: parent
        implicitWidth: 400
        implicitHeight: content.implicitHeight
        contentWidth: width
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // In the dialog's padding beside the text rather than over it, and shown for as long as the
        // content is cut, so that a small window still tells there is more.
        C.ScrollBar.vertical: C.ScrollBar {
            parent: scroller.parent
            x: root.rightToLeft ? scroller.x - width : scroller.x + scroller.width
            y: scroller.y
            height: scroller.height
            // Decided once the dialog has its size: while it opens, the content is briefly taller.
            policy: root.opened && scroller.contentHeight > scroller.height + 1 ? C.ScrollBar.AlwaysOn
                                                                               : C.ScrollBar.AsNeeded
            Accessible.name: root.accessibleTitle
        }

        Column {
            id: content
            width: scroller.width
            LayoutMirroring.enabled: root.rightToLeft
            LayoutMirroring.childrenInherit: true

            AppHeading {
                width: content.width
                applicationName: root.applicationName
                versionText: root.versionText
                legalText: root.legalText
            }

            BodyText {
                width: content.width
                text: root.aboutTitle
                horizontalAlignment: Text.AlignLeft
            }
            Item { width: 1; height: 12 }
            BodyText {
                width: content.width
                text: root.storageText
                horizontalAlignment: Text.AlignLeft
            }
            Item { width: 1; height: 8 }
            BodyText {
                width: content.width
                text: root.backupText
                horizontalAlignment: Text.AlignLeft
            }
        }
    }

    LicencePage {
        id: licencePage
        applicationName: root.applicationName
        versionText: root.versionText
        licences: root.licences
    }
}
