#include "export_dialog.h"

#include "ui/core/fixed_text.h"

namespace ui {

namespace {

constexpr auto headingText = u"JSON 내보내기";
constexpr auto explanationText = u"복사한 JSON을 파일로 보관하거나 다른 기기에서 가져올 수 있습니다.";
constexpr auto closeButtonLabel = u"닫기";
constexpr auto copyButtonLabel = u"복사";

} // namespace

ExportDialog::ExportDialog(QString document, CopyCallback onCopy, QObject *parent)
    : DialogController(parent)
    , _document(std::move(document))
    , onCopy(std::move(onCopy)) {
}

QString ExportDialog::heading() const {
    return fixedText(headingText);
}

QString ExportDialog::explanation() const {
    return fixedText(explanationText);
}

QString ExportDialog::closeLabel() const {
    return fixedText(closeButtonLabel);
}

QString ExportDialog::copyLabel() const {
    return fixedText(copyButtonLabel);
}

void ExportDialog::copy() {
    if (saving()) return;
    submit("export dialog copy", [callback = onCopy, document = _document] { return callback(document); });
}

// The dialog stays open either way; the callback has already told the user how it went.
void ExportDialog::answered(bool) {
    setSaving(false);
}

} // namespace ui
