pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Quillmere

// A menu of M3MenuItems in a raised container. The arrow keys move between the enabled items,
// Enter or Space chooses one, Escape or a click outside closes the menu.
T.Menu {
    id: root

    implicitWidth: Math.max(112, implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    margins: 8
    topPadding: 8
    bottomPadding: 8
    delegate: M3MenuItem {}

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 100; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 75; easing.type: Easing.InCubic }
    }

    contentItem: ListView {
        implicitHeight: contentHeight
        implicitWidth: {
            let widest = 0;
            for (let i = 0; i < root.contentModel.count; ++i)
                widest = Math.max(widest, root.contentModel.get(i).implicitWidth);
            return widest;
        }
        model: root.contentModel
        interactive: Window.window ? contentHeight + root.topPadding + root.bottomPadding > Window.window.height
                                   : false
        clip: true
        currentIndex: root.currentIndex
    }

    background: Item {
        implicitWidth: 112

        Elevation {
            source: container
            level: 2
        }
        Rectangle {
            id: container
            anchors.fill: parent
            radius: 4
            color: Theme.surfaceContainer
        }
    }
}
