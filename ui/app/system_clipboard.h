#pragma once

#include "ui/home/text_clipboard.h"

namespace ui {

// The desktop's clipboard. A copy counts as done only when the clipboard reads back exactly the
// text that was set, so that a clipboard the system refused is reported, not assumed.
class SystemClipboard final : public TextClipboard {
public:
    [[nodiscard]] bool setText(const QString &text) override;
};

} // namespace ui
