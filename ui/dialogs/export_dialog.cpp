#include "export_dialog.h"

namespace ui {

ExportDialog::ExportDialog(QString document, CopyCallback onCopy, QObject *parent)
    : DialogController(parent)
    , m_document(std::move(document))
    , m_onCopy(std::move(onCopy)) {
}

void ExportDialog::copy() {
    if (busy()) return;
    submit("export dialog copy", [callback = m_onCopy, document = m_document] { return callback(document); });
}

// The dialog stays open either way; the callback has already told the user how it went.
void ExportDialog::answered(bool) {
    setBusy(false);
}

} // namespace ui
