#include "import_dialog.h"

#include "notes/note_validation_exception.h"
#include "notes/notes_document.h"
#include "unexpected_error.h"

#include <QPointer>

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

QString fixedText(const char16_t *constant) {
    return QString::fromUtf16(constant);
}

} // namespace

ImportDialog::ImportDialog(ImportCallback onImport, QObject *parent)
    : QObject(parent)
    , onImport(std::move(onImport)) {
}

QString ImportDialog::importLabel() const {
    return fixedText(_saving ? savingButtonLabel : importButtonLabel);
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
    if (_saving) return;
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
    setSaving(true);
    setError(QString());
    // Fire and forget: runImport guards itself, and its frame keeps the callback alive until it answers.
    runImport(onImport, std::move(notes));
}

void ImportDialog::cancel() {
    if (_saving) return;
    close();
}

bool ImportDialog::requestBack() {
    if (_saving) return false;
    close();
    return true;
}

// The callback is taken by value so that a lambda's captures outlive this dialog: the home screen
// may delete the dialog while its callback is still waiting for the store.
QCoro::Task<> ImportDialog::runImport(ImportCallback callback, notes::NoteList notes) {
    const QPointer<ImportDialog> self(this);
    try {
        QCoro::Task<bool> answer = callback(std::move(notes));
        const bool imported = co_await answer;
        if (self && self->_open) self->finishImport(imported);
    } catch (const std::exception &error) {
        reportUnexpectedError("import dialog import", error);
        if (self && self->_open) self->finishImport(false);
    } catch (...) {
        reportUnexpectedError("import dialog import");
        if (self && self->_open) self->finishImport(false);
    }
}

void ImportDialog::finishImport(bool imported) {
    if (imported) {
        close();
        return;
    }
    setSaving(false);
    setError(fixedText(importFailed));
}

void ImportDialog::setSaving(bool saving) {
    if (saving == _saving) return;
    _saving = saving;
    emit savingChanged();
}

void ImportDialog::setError(const QString &error) {
    if (error == _error) return;
    _error = error;
    emit errorChanged();
}

void ImportDialog::close() {
    if (!_open) return;
    _open = false;
    emit closed();
}

} // namespace ui
