#pragma once

#include <QString>

namespace ui {

// The app's own texts are fixed UTF-16 constants beside the code that shows them.
[[nodiscard]] inline QString fixedText(const char16_t *constant) {
    return QString::fromUtf16(constant);
}

} // namespace ui
