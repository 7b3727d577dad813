pragma ComponentBehavior: Bound
import QtQuick
import Quillmere

// The app's icon beside its name, version and legal line: the head of the about box and of the
// licence page. The icon is mirrored with the layout, and the lines start at the icon whatever
// their script (an explicit alignment is one that LayoutMirroring flips).
Row {
    id: root

    required property string applicationName
    required property string versionText
    property string legalText: ""
    // The about box keeps the legal line even when it is empty, as the gap under the version.
    property bool showsLegalLine: true

    spacing: 24

    Icon {
        id: icon
        objectName: "app-icon"
        glyph: Icons.stickyNote
        size: 40
        color: Theme.onSurfaceVariant
        transform: Scale {
            origin.x: icon.width / 2
            xScale: icon.LayoutMirroring.enabled ? -1 : 1
        }
    }

    Column {
        id: lines
        width: Math.max(0, root.width - icon.width - root.spacing)

        Text {
            width: lines.width
            text: root.applicationName
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            textFormat: Text.PlainText
            font: Theme.headlineSmall.font
            lineHeight: Theme.headlineSmall.lineHeight
            lineHeightMode: Text.FixedHeight
            color: Theme.onSurface
            property int headingLevel: 2
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        BodyText {
            width: lines.width
            text: root.versionText
            horizontalAlignment: Text.AlignLeft
            textFormat: Text.PlainText
        }
        Item {
            width: 1
            height: 16
            visible: root.showsLegalLine
        }
        BodyText {
            textStyle: Theme.bodySmall
            width: lines.width
            visible: root.showsLegalLine
            text: root.legalText
            horizontalAlignment: Text.AlignLeft
            textFormat: Text.PlainText
            // An empty legal line keeps its room on screen but says nothing.
            Accessible.ignored: text.length === 0
        }
    }
}
