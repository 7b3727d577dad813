import QtQuick
import Quillmere

// Running text in one step of the type scale: the style's font with its fixed line height,
// wrapped at the item's width, and read by a screen reader as static text that says its words.
Text {
    id: root

    property textStyle textStyle: Theme.bodyMedium

    font: root.textStyle.font
    lineHeight: root.textStyle.lineHeight
    lineHeightMode: Text.FixedHeight
    wrapMode: Text.Wrap
    color: Theme.onSurfaceVariant
    Accessible.role: Accessible.StaticText
    Accessible.name: root.text
}
