#include "import_dialog.h"

#include "notes/note_validation_exception.h"
#include "notes/notes_document.h"
#include "ui/core/fixed_text.h"
#include "ui/core/unexpected_error.h"

namespace ui {

namespace {

constexpr auto importFailed = u"가져오기를 저장하지 못했습니다. 기존 메모를 유지했습니다.";

} // namespace

ImportDialog::ImportDialog(ImportCallback onImport, QObject *parent)
    : DialogController(parent)
    , m_onImport(std::move(onImport)) {
}

void ImportDialog::setText(const QString &text) {
    if (text == m_text) return;
    m_text = text;
    emit textChanged();
}

notes::NoteList ImportDialog::readDocument(const QString &text) const {
    return notes::parseNotesJson(text);
}

// A failure other than a validation message is no rule of the document, so it is reported as an
// unexpected error and leaves the dialog exactly as it was, ready for another try.
void ImportDialog::importDocument() {
    if (saving()) return;
    notes::NoteList notes;
    try {
        notes = readDocument(m_text);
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
           [callback = m_onImport, notes = std::move(notes)] { return callback(notes); });
}

QString ImportDialog::failureText() const {
    return fixedText(importFailed);
}

} // namespace ui
