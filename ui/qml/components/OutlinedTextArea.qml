pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as C
import Quillmere

// A multi-line text field in the outlined style. Between minimumLines and maximumLines tall; past
// that the text scrolls inside the field. Otherwise it behaves as OutlinedTextField.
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

    FontMetrics {
        id: metrics
        font: input.font
    }

    Item {
        id: frame
        readonly property real padding: 16
        readonly property real lineSpacing: Math.ceil(metrics.lineSpacing)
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

        Flickable {
            id: scroller
            x: frame.padding
            y: frame.padding
            width: frame.width - 2 * frame.padding
            height: frame.height - 2 * frame.padding
            contentWidth: width
            contentHeight: input.contentHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height

            function showRectangle(r) {
                if (r.y < contentY)
                    contentY = r.y;
                else if (r.y + r.height > contentY + height)
                    contentY = r.y + r.height - height;
            }

            C.ScrollBar.vertical: C.ScrollBar {
                parent: frame
                x: frame.width - width - 2
                y: frame.padding
                height: scroller.height
                policy: scroller.interactive ? C.ScrollBar.AsNeeded : C.ScrollBar.AlwaysOff
                Accessible.name: root.label
            }

            TextEdit {
                id: input
                objectName: root.identifier
                width: scroller.width
                focus: true
                activeFocusOnTab: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                font: Theme.bodyLarge.font
                color: enabled ? Theme.onSurface : Theme.disabledContent
                selectionColor: Theme.primaryContainer
                selectedTextColor: Theme.onPrimaryContainer
                // Set explicitly: attaching a name alone leaves a multi-line field without the text
                // role, and a screen reader then can neither read nor edit its content.
                Accessible.role: Accessible.EditableText
                Accessible.multiLine: true
                Accessible.name: root.label
                Accessible.description: root.errorText.length > 0 ? root.errorText : root.hint

                // The text a screen reader last heard of, to tell it what each change removed and
                // added.
                property string spokenText

                // In a form, Tab moves on to the next control as in every other field; a note body
                // has no use for tab characters typed by hand (a pasted one is kept).
                Keys.onTabPressed: (event) => {
                    input.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason);
                    event.accepted = true;
                }
                Keys.onBacktabPressed: (event) => {
                    input.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason);
                    event.accepted = true;
                }

                onCursorRectangleChanged: scroller.showRectangle(cursorRectangle)
                onTextChanged: {
                    if (input.activeFocus) AccessibleText.changed(input, input.spokenText, input.text);
                    input.spokenText = input.text;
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

                TextContextMenu {
                    target: input
                }
            }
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
