pragma ComponentBehavior: Bound
import QtQuick
import Quillmere

// A single-line text field in the outlined style, with a floating label, an optional hint shown
// while the field is focused and empty, a validation message and a character counter below it.
// The limit counts user-perceived characters. The owner binds `text` and takes the user's changes
// from `edited`, so the field never breaks the owner's binding.
FocusScope {
    id: root

    // The input's objectName: the control identifier that tests and automation look for.
    property string identifier
    property string label
    property string hint
    property string text
    property int limit: -1
    property bool showCounter: limit >= 0
    property string errorText
    property int inputMethodHints: Qt.ImhNone
    // A code point from Icons shown at the start of the field (the search field's magnifier).
    property string leadingIcon
    // What a screen reader calls the field where it has no label of its own.
    property string accessibleName: root.label
    readonly property alias input: input
    readonly property int count: limiter.count

    signal edited(string text)
    // Down without Shift, Ctrl, Alt or Meta, for an owner that moves on from the field with it.
    signal downPressed()
    // What the field shows, the syllable being composed included, whenever that changes.
    signal shownTextChanged(string text)

    function takeFocus() {
        input.forceActiveFocus();
    }

    implicitWidth: 280
    implicitHeight: frame.height + support.implicitHeight
    activeFocusOnTab: false

    onTextChanged: {
        // An owner that follows what the field shows hands back the text with the composition in
        // it; the field already shows that, and setting it would end the composition.
        if (input.text !== root.text && input.displayText !== root.text)
            input.text = root.text;
    }
    Component.onCompleted: input.text = root.text

    Item {
        id: frame
        width: root.width
        height: 56

        HoverHandler { id: hover }
        TapHandler { onTapped: input.forceActiveFocus() }

        FieldOutline {
            anchors.fill: parent
            label: root.label
            floating: input.activeFocus || input.length > 0 || input.preeditText.length > 0
            focused: input.activeFocus
            hovered: hover.hovered
            error: root.errorText.length > 0
        }

        Icon {
            id: leading
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            visible: root.leadingIcon.length > 0
            glyph: root.leadingIcon
            color: root.enabled ? Theme.onSurfaceVariant : Theme.disabledContent
        }

        TextInput {
            id: input
            objectName: root.identifier
            x: leading.visible ? 52 : 16
            width: frame.width - x - 16
            anchors.verticalCenter: parent.verticalCenter
            focus: true
            activeFocusOnTab: true
            selectByMouse: true
            clip: true
            font: Theme.bodyLarge.font
            color: enabled ? Theme.onSurface : Theme.disabledContent
            selectionColor: Theme.primaryContainer
            selectedTextColor: Theme.onPrimaryContainer
            inputMethodHints: root.inputMethodHints
            Accessible.role: Accessible.EditableText
            Accessible.name: root.accessibleName
            // The message of a failed check, else the hint that shows while the field is empty.
            Accessible.description: root.errorText.length > 0 ? root.errorText : root.hint

            // The text a screen reader last heard of, to tell it what each change removed and added.
            property string spokenText

            // Taken before the input sees the key: under IBus the key comes back from the input
            // method with modifier bits that make the input keep it for itself.
            Keys.onDownPressed: (event) => {
                const held = Qt.ShiftModifier | Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier;
                event.accepted = (event.modifiers & held) === 0;
                if (event.accepted) root.downPressed();
            }

            onDisplayTextChanged: root.shownTextChanged(displayText)
            onTextChanged: {
                if (input.activeFocus) AccessibleText.changed(input, input.spokenText, input.text);
                input.spokenText = input.text;
                // Hands the text to the limiter first; a cut re-enters here with the shorter text.
                limiter.text = text;
                if (limiter.holds(text) && !limiter.holds(root.text))
                    root.edited(text);
            }

            Text {
                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                visible: input.length === 0 && input.preeditText.length === 0
                         && (input.activeFocus || root.label.length === 0)
                text: root.hint
                font: input.font
                elide: Text.ElideRight
                color: root.enabled ? Theme.onSurfaceVariant : Theme.disabledContent
            }

            TextContextMenu {
                target: input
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
