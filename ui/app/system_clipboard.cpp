/*
 * Reads the text back from the same clipboard mode it was set in; a missing clipboard object also
 * gives false.
 */
#include "system_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace ui {

bool SystemClipboard::setText(const QString &text) {
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->setText(text, QClipboard::Clipboard);
    return clipboard->text(QClipboard::Clipboard) == text;
}

} // namespace ui
