pragma Singleton
import QtQml

// The icons the app draws, as code points of the bundled Material Icons Outlined font
// (assets/icons). Looked up by code point rather than by ligature name, so an icon never shows as
// its name while the font loads or in a screen reader's text. Every string property here is
// checked against the font by the component tests.
QtObject {
    // The family name stored inside the font file.
    readonly property string family: "Material Icons Outlined"

    readonly property string add: "\ue145"
    readonly property string close: "\ue5cd"
    readonly property string contentCopy: "\ue14d"
    // The trash can, drawn in outline like every glyph of this font.
    readonly property string deleteOutline: "\ue872"
    readonly property string moreVert: "\ue5d4"
    readonly property string search: "\ue8b6"
    readonly property string stickyNote: "\uf1fc"
}
