pragma ComponentBehavior: Bound
import QtQuick
import Quillmere

// What the multi-line fields in the outlined style share: the outlined frame with its floating
// label, the hint, the line under it with the error and the counter, and the character limit. A
// field puts its text item (a TextEdit, or a DocumentView for whole documents) into `area` and
// names it as `input`, with the height of its text and its line spacing. Between minimumLines and
// maximumLines tall; past that the text scrolls inside the field.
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
    // Qt's TextEdit or the long-text view (DocumentView). They share the members used here (text,
    // length, preeditText, font, inputMethodComposing, remove) but no type that has them, so the
    // field holds the item untyped, and its members are looked up when used.
    required property var input
    property real textHeight
    property real lineSpacing
    readonly property alias area: area
    readonly property int count: limiter.count

    signal edited(string text)

    function takeFocus() {
        root.input.forceActiveFocus();
    }

    implicitWidth: 280
    implicitHeight: frame.height + support.implicitHeight

    // Both text items ignore a text equal to their own. Comparing here instead would hash both texts
    // in full in script, each time, which for a long document is most of what a keystroke costs.
    onTextChanged: root.input.text = root.text
    // The limiter counts the text given at the start too, whatever order the parts complete in.
    Component.onCompleted: {
        root.input.text = root.text;
        limiter.text = root.input.text;
    }

    Item {
        id: frame
        readonly property real padding: 16
        width: root.width
        height: Math.min(Math.max(root.textHeight, root.minimumLines * root.lineSpacing),
                         root.maximumLines * root.lineSpacing) + 2 * padding

        HoverHandler { id: hover }
        TapHandler { onTapped: root.input.forceActiveFocus() }

        FieldOutline {
            anchors.fill: parent
            label: root.label
            floating: root.input.activeFocus || root.input.length > 0 || root.input.preeditText.length > 0
            focused: root.input.activeFocus
            hovered: hover.hovered
            error: root.errorText.length > 0
            restingLabelCenterY: frame.padding + root.lineSpacing / 2
        }

        Item {
            id: area
            x: frame.padding
            y: frame.padding
            width: frame.width - 2 * frame.padding
            height: frame.height - 2 * frame.padding
        }

        Text {
            x: area.x
            y: area.y
            width: area.width
            visible: root.input.length === 0 && root.input.preeditText.length === 0
                     && (root.input.activeFocus || root.label.length === 0)
            text: root.hint
            font: root.input.font
            wrapMode: Text.Wrap
            color: Theme.onSurfaceVariant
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
        composing: root.input.inputMethodComposing
        onCutRequested: (start, end) => root.input.remove(start, end)
    }

    // The limiter sees every change first; a cut re-enters here with the shorter text, and only a
    // text within the limit is handed on.
    Connections {
        target: root.input
        function onTextChanged() {
            limiter.text = root.input.text;
            if (limiter.holds(root.input.text) && !limiter.holds(root.text))
                root.edited(root.input.text);
        }
    }
}
