pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as C
import QtQuick.Layouts
import Quillmere

// The home screen's body: a frame centred in the window, at most 900 pixels wide with 20 pixels
// inside at either side, showing the loading, error or main view as the state says.
Item {
    id: root

    required property NotesHomeState state
    property bool dialogOpen: false
    // Whether the list makes the cards just out of view ahead of scrolling; the window turns it on
    // once its first frame is on screen.
    property bool cardsAhead: true
    readonly property bool searchAvailable: mainView.visible && !root.state.saving

    function focusSearch() {
        search.takeFocus();
    }

    // Where the keyboard starts once the notes are read: the search, or the retry button when they
    // could not be read.
    function focusStart() {
        if (root.dialogOpen) return;
        if (mainView.visible) search.takeFocus();
        else if (retry.visible) retry.forceActiveFocus(Qt.TabFocusReason);
    }

    Component.onCompleted: if (!root.state.loading) root.focusStart()
    Connections {
        target: root.state
        function onLoadingChanged() {
            if (!root.state.loading) focusOnceShown.restart();
        }
        function onQueryChanged() {
            resultsPause.restart();
        }
    }

    // Once the loaded screen has been laid out: at once, but after the change that ended the load.
    Timer {
        id: focusOnceShown
        interval: 0
        onTriggered: root.focusStart()
    }

    // The list changes silently as the search is typed; once typing pauses, the result is said.
    Timer {
        id: resultsPause
        interval: 800
        onTriggered: {
            if (!search.input.activeFocus) return;
            results.say(list.count === 0 ? root.state.emptyText + " " + root.state.countText
                                         : root.state.countText);
        }
    }
    Announcer {
        id: results
    }

    Item {
        id: frame
        width: Math.min(root.width, 900)
        height: root.height
        anchors.horizontalCenter: parent.horizontalCenter

        C.BusyIndicator {
            objectName: "loading"
            anchors.centerIn: parent
            visible: root.state.loading
            running: visible
            Accessible.name: "불러오는 중"
        }

        Column {
            objectName: "load-error"
            anchors.centerIn: parent
            width: frame.width - 40
            spacing: 16
            visible: !root.state.loading && root.state.loadError.length > 0

            BodyText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.state.loadError
                color: Theme.onSurface
            }
            FilledButton {
                id: retry
                objectName: "retry-load"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "다시 읽기"
                onClicked: root.state.retry()
            }
        }

        ColumnLayout {
            id: mainView
            objectName: "main-view"
            anchors.fill: parent
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            anchors.topMargin: 8
            spacing: 8
            visible: !root.state.loading && root.state.loadError.length === 0

            Text {
                Layout.fillWidth: true
                text: "생각과 링크를 한곳에"
                wrapMode: Text.Wrap
                font: Theme.headlineSmall.font
                lineHeight: Theme.headlineSmall.lineHeight
                lineHeightMode: Text.FixedHeight
                color: Theme.onSurface
                property int headingLevel: 2
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            BodyText {
                Layout.fillWidth: true
                text: "짧게 기록하고, 검색하고, JSON으로 보관하십시오."
            }
            OutlinedTextField {
                id: search
                Layout.fillWidth: true
                Layout.topMargin: 8
                identifier: "search-notes"
                leadingIcon: Icons.search
                hint: "제목, 내용, 링크 검색"
                accessibleName: "메모 검색"
                enabled: !root.state.saving
                text: root.state.query
                onEdited: (text) => root.state.query = text
                // The list follows each keystroke: a syllable being composed counts as shown.
                onShownTextChanged: (text) => root.state.query = text
                onDownPressed: list.focusCard(0)
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                Text {
                    objectName: "note-count"
                    Layout.fillWidth: true
                    text: root.state.countText
                    font: Theme.bodyMedium.font
                    color: Theme.onSurface
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    text: "v" + root.state.version
                    font: Theme.bodySmall.font
                    color: Theme.onSurfaceVariant
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            C.ProgressBar {
                objectName: "saving-progress"
                Layout.fillWidth: true
                // Shown and hidden by its opacity, so that the list below does not jump when a
                // write starts and ends.
                opacity: root.state.saving ? 1 : 0
                indeterminate: root.state.saving
                Accessible.name: "저장 중"
                Accessible.ignored: !root.state.saving
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                ListView {
                    id: list
                    objectName: "note-list"
                    anchors.fill: parent
                    clip: true
                    spacing: 8
                    model: root.state.visibleNotes
                    visible: count > 0
                    boundsBehavior: Flickable.StopAtBounds
                    keyNavigationEnabled: false
                    // One Tab stop for the whole list, as in a native list view: the current card is
                    // the only card in the Tab order, and the arrow keys move between cards.
                    activeFocusOnTab: false
                    // A list filled after it was made starts with no current card; the Tab stop
                    // needs one.
                    onCountChanged: if (currentIndex < 0 && count > 0) currentIndex = 0
                    // Cards that scroll or are searched out of view are kept and given the next
                    // note that comes into view, rather than made again (see NoteCard.pooled).
                    reuseItems: true
                    // The cards just out of view are made ahead of scrolling only once the window's
                    // first frame is out: that frame then waits for the cards it shows alone.
                    cacheBuffer: root.cardsAhead ? 320 : 0
                    Accessible.role: Accessible.List
                    Accessible.name: "메모 목록"
                    // In the frame's right margin, clear of the cards' borders.
                    C.ScrollBar.vertical: C.ScrollBar {
                        parent: list.parent
                        x: list.x + list.width + 4
                        y: list.y
                        height: list.height
                        Accessible.name: list.Accessible.name
                    }
                    // Room below the last card, so that scrolled to the end it clears the
                    // floating button.
                    bottomMargin: 100

                    function focusCard(index: int) {
                        if (index < 0 || index >= count) return;
                        positionViewAtIndex(index, ListView.Contain);
                        const card = itemAtIndex(index);
                        if (!card) return;
                        reveal(card, index);
                        card.forceActiveFocus(Qt.TabFocusReason);
                        // Only now: the card left is no longer the Tab stop, which Qt refuses
                        // while it still has the focus.
                        currentIndex = index;
                        // From one card to the next the focus arrives with "other" as its reason,
                        // whatever reason is given here; the focus ring shows for a keyboard focus
                        // only, so say that it is one.
                        card.focusReason = Qt.TabFocusReason;
                    }

                    delegate: NoteCard {
                        id: card
                        required property int index
                        width: ListView.view.width
                        enabled: !root.state.saving
                        ListView.onPooled: card.pooled = true
                        ListView.onReused: card.pooled = false
                        onClicked: root.state.editNote(card.noteId)
                        onDeleteRequested: root.state.deleteNote(card.noteId)
                        Keys.onUpPressed: (event) => {
                            if (card.index > 0) list.focusCard(card.index - 1);
                            else search.takeFocus();
                        }
                        Keys.onDownPressed: list.focusCard(card.index + 1)
                        Keys.onReturnPressed: root.state.editNote(card.noteId)
                        Keys.onEnterPressed: root.state.editNote(card.noteId)
                        // The list's one Tab stop; a card kept aside for reuse is never one.
                        activeFocusOnTab: card.ListView.isCurrentItem && !card.pooled
                        onActiveFocusChanged: if (activeFocus) list.reveal(card, card.index)
                    }

                    Keys.onDownPressed: focusCard(0)

                    // Brings a card fully into view. Contain ignores the bottom margin, and the
                    // floating button covers that strip, so the card is lifted above it too.
                    function reveal(card: Item, index: int) {
                        positionViewAtIndex(index, ListView.Contain);
                        const hidden = card.y + card.height - (contentY + height - bottomMargin);
                        if (hidden > 0) contentY += Math.min(hidden, card.y - contentY);
                    }
                }

                BodyText {
                    textStyle: Theme.bodyLarge
                    objectName: "empty-text"
                    anchors.centerIn: parent
                    width: parent.width
                    visible: list.count === 0
                    horizontalAlignment: Text.AlignHCenter
                    text: root.state.emptyText
                }
            }
        }
    }
}
