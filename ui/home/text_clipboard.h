#pragma once

#include <QString>

namespace ui {

// Where the export dialog's copy goes: the system clipboard in the app, a fake in tests.
class TextClipboard {
public:
    virtual ~TextClipboard() = default;
    // Puts the text on the clipboard as plain text; answers whether it is there now.
    [[nodiscard]] virtual bool setText(const QString &text) = 0;

protected:
    TextClipboard() = default;
    TextClipboard(const TextClipboard &) = default;
    TextClipboard &operator=(const TextClipboard &) = default;
};

} // namespace ui
