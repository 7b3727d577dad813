pragma ComponentBehavior: Bound
import QtQuick
import Quillmere

// One icon: a glyph of the icon font in a square of `size` pixels. Decoration only: the control
// that shows it carries the accessible name.
Text {
    id: root

    // A code point from Icons, e.g. Icons.search.
    property string glyph
    property real size: 24

    width: size
    height: size
    text: glyph
    font.family: Icons.family
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
    Accessible.ignored: true
}
