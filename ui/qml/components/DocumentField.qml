pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as C
import Quillmere

// A multi-line text field in the outlined style for whole documents: it takes text of any length
// and stays responsive, because it lays out and draws only the lines in view. Between minimumLines
// and maximumLines tall; past that the text scrolls inside the field. Otherwise it behaves as
// OutlinedTextArea.
FocusScope {
    id: root

    property string identifier
    property string label
    property string hint
    property string text
    property int limit: -1
    property bool showCounter: limit >= 0
    property string errorText
    property int minimumLines: 3
    property int maximumLines: 6
    readonly property alias input: input
    readonly property int count: limiter.count

    signal edited(string text)

    function takeFocus() {
        input.forceActiveFocus();
    }

    implicitWidth: 280
    implicitHeight: frame.height + support.implicitHeight

    onTextChanged: {
        if (input.text !== root.text)
            input.text = root.text;
    }
    Component.onCompleted: input.text = root.text

    Item {
        id: frame
        readonly property real padding: 16
        readonly property real lineSpacing: input.lineSpacing
        width: root.width
        height: Math.min(Math.max(input.contentHeight, root.minimumLines * lineSpacing), root.maximumLines * lineSpacing)
                + 2 * padding

        HoverHandler { id: hover }
        TapHandler { onTapped: input.forceActiveFocus() }

        FieldOutline {
            anchors.fill: parent
            label: root.label
            floating: input.activeFocus || input.length > 0 || input.preeditText.length > 0
            focused: input.activeFocus
            hovered: hover.hovered
            error: root.errorText.length > 0
            restingLabelCenterY: frame.padding + frame.lineSpacing / 2
        }

        DocumentView {
            id: input
            objectName: root.identifier
            x: frame.padding
            y: frame.padding
            width: frame.width - 2 * frame.padding
            height: frame.height - 2 * frame.padding
            clip: true
            focus: true
            activeFocusOnTab: true
            font: Qt.font({
                family: Theme.bodyLarge.font.family,
                pixelSize: Theme.bodyLarge.font.pixelSize
            })
            color: enabled ? Theme.onSurface : Theme.disabledContent
            selectionColor: Theme.primaryContainer
            selectedTextColor: Theme.onPrimaryContainer
            Accessible.role: Accessible.EditableText
            Accessible.multiLine: true
            Accessible.name: root.label

            // In a form, Tab moves on to the next control as in every other field.
            Keys.onTabPressed: (event) => {
                input.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason);
                event.accepted = true;
            }
            Keys.onBacktabPressed: (event) => {
                input.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason);
                event.accepted = true;
            }

            onTextChanged: {
                limiter.text = text;
                if (text === limiter.text && text !== root.text)
                    root.edited(text);
            }

            Text {
                width: parent.width
                visible: input.length === 0 && input.preeditText.length === 0
                         && (input.activeFocus || root.label.length === 0)
                text: root.hint
                font: input.font
                wrapMode: Text.Wrap
                color: Theme.onSurfaceVariant
            }

            TextCaret {
                view: input
            }

            TextContextMenu {
                target: input
            }
        }

        DocumentScrollBar {
            view: input
            parent: frame
            x: frame.width - width - 2
            y: frame.padding
            height: input.height
        }
    }

    FieldSupport {
        id: support
        y: frame.height
        width: root.width
        errorText: root.errorText
        counterText: root.showCounter ? limiter.count + "/" + root.limit : ""
    }

    GraphemeLimiter {
        id: limiter
        limit: root.limit
        composing: input.inputMethodComposing
        onCutRequested: (start, end) => input.remove(start, end)
    }
}
