#pragma once

#include <QChar>

namespace ui {

// The characters that end a line of plain text: "\n", "\r" (alone or as the first half of
// "\r\n"), U+2028 and U+2029. The view, its chunks, the input method's surrounding text and the
// note cards all break lines at the same characters, so that a text has the same lines wherever
// it is shown.
[[nodiscard]] constexpr bool isLineBreak(char16_t c) {
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

[[nodiscard]] constexpr bool isLineBreak(QChar c) {
    return isLineBreak(c.unicode());
}

// A line break that ends its paragraph: every one but the line separator, which stays inside its
// paragraph, as in a text document.
[[nodiscard]] constexpr bool endsParagraph(QChar c) {
    return isLineBreak(c) && c != QChar::LineSeparator;
}

} // namespace ui
