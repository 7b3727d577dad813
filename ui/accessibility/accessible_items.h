#pragma once

namespace ui {

// Puts the app's accessible interfaces in front of Qt Quick's own for every item and window. They
// are Qt's, with what Qt 6.4 leaves out of them mended:
// - a disabled item says so (Qt reports every item as enabled, whatever its `enabled`);
// - a popup reports whether it is modal, and while a modal popup or a menu is open the window's
//   only child is that popup, so that nothing behind it can be reached;
// - a menu item can be activated, a read-only text is not also editable;
// - a list's children come in the order they are shown, not in the order its pooled items were
//   made or reused;
// - a label's words are in its text interface, not only in its name;
// - a heading tells its level (from Qt 6.8 on, where the interfaces have attributes).
// - the long-text view (ui/text/document_view.h) has its own interface, which reads from the lines
//   it has laid out (ui/text/document_view_accessible.h).
// Idempotent; call it before the first window is shown.
void installAccessibleItems();

} // namespace ui
