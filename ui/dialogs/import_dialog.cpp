#include "import_dialog.h"

#include "notes/note_validation_exception.h"
#include "notes/notes_document.h"
#include "ui/core/fixed_text.h"
#include "ui/core/unexpected_error.h"

#include <QLocale>

namespace ui {

namespace {

constexpr auto importFailed = u"가져오기를 저장하지 못했습니다. 기존 메모를 유지했습니다.";
// %1: the document limit in MiB; %2: the most notes a collection holds.
constexpr auto explanationText =
    u"기존 메모와 합칩니다. 같은 ID는 수정 시각이 더 최신인 메모를 사용하고, 시각이 "
    u"같으면 기존 메모를 유지합니다. JSON은 최대 %1 MiB, 전체 메모는 최대 %2개입니다.";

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
    if (busy()) return;
    notes::NoteList notes;
    try {
        notes = readDocument(m_text);
    } catch (const notes::NoteValidationException &refusal) {
        refuse(refusal.message());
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

QString ImportDialog::explanation() {
    constexpr qsizetype mebibyte = 1024 * 1024;
    static_assert(notes::maxDocumentBytes % mebibyte == 0, "the text names whole mebibytes");
    // Counts are written with a thousands separator, in the locale the app sets for its numbers.
    return fixedText(explanationText)
        .arg(notes::maxDocumentBytes / mebibyte)
        .arg(QLocale(QLocale::English, QLocale::UnitedStates).toString(notes::maxNoteCount));
}

QString ImportDialog::failureText() const {
    return fixedText(importFailed);
}

} // namespace ui
