#include "import_dialog.h"

#include "notes/note_validation_exception.h"
#include "notes/notes_document.h"
#include "ui/core/fixed_text.h"
#include "ui/core/unexpected_error.h"

namespace ui {

namespace {

constexpr auto headingText = u"JSON 가져오기";
constexpr auto explanationText =
    u"기존 메모와 합칩니다. 같은 ID는 수정 시각이 더 최신인 메모를 사용하고, 시각이 같으면 "
    u"기존 메모를 유지합니다. JSON은 최대 2 MiB, 전체 메모는 최대 1,000개입니다.";
constexpr auto fieldLabelText = u"JSON 붙여넣기";
constexpr auto cancelButtonLabel = u"취소";
constexpr auto importButtonLabel = u"가져오기";
constexpr auto savingButtonLabel = u"저장 중...";
constexpr auto importFailed = u"가져오기를 저장하지 못했습니다. 기존 메모를 유지했습니다.";

} // namespace

ImportDialog::ImportDialog(ImportCallback onImport, QObject *parent)
    : DialogController(parent)
    , onImport(std::move(onImport)) {
}

QString ImportDialog::importLabel() const {
    return fixedText(saving() ? savingButtonLabel : importButtonLabel);
}

QString ImportDialog::heading() const {
    return fixedText(headingText);
}

QString ImportDialog::explanation() const {
    return fixedText(explanationText);
}

QString ImportDialog::fieldLabel() const {
    return fixedText(fieldLabelText);
}

QString ImportDialog::cancelLabel() const {
    return fixedText(cancelButtonLabel);
}

void ImportDialog::setText(const QString &text) {
    if (text == _controller) return;
    _controller = text;
    emit textChanged();
}

notes::NoteList ImportDialog::readDocument(const QString &text) const {
    return notes::parseNotesJson(text);
}

// A failure other than a validation message is no rule of the document, so it is reported as an
// unexpected error and leaves the dialog exactly as it was, ready for another try.
void ImportDialog::_import() {
    if (saving()) return;
    notes::NoteList notes;
    try {
        notes = readDocument(_controller);
    } catch (const notes::NoteValidationException &refusal) {
        setError(refusal.message());
        return;
    } catch (const std::exception &error) {
        reportUnexpectedError("import dialog read", error);
        return;
    } catch (...) {
        reportUnexpectedError("import dialog read");
        return;
    }
    // The callback is copied into the answer so that a lambda's captures outlive this dialog: the
    // home screen may delete the dialog while its callback is still waiting for the store.
    submit("import dialog import",
           [callback = onImport, notes = std::move(notes)] { return callback(notes); });
}

QString ImportDialog::failureText() const {
    return fixedText(importFailed);
}

} // namespace ui
