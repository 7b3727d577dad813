#include "note_editor.h"

#include "notes/text.h"
#include "unexpected_error.h"

#include <QPointer>

namespace ui {

namespace {

constexpr auto headingNew = u"새 메모";
constexpr auto headingEdit = u"메모 수정";
constexpr auto titleFieldLabel = u"제목";
constexpr auto bodyFieldLabel = u"내용 (선택)";
constexpr auto urlFieldLabel = u"링크 (선택)";
constexpr auto urlFieldHint = u"https://example.com";
constexpr auto cancelButtonLabel = u"취소";
constexpr auto saveButtonLabel = u"저장";
constexpr auto savingButtonLabel = u"저장 중...";
constexpr auto titleRequired = u"제목을 입력하십시오.";
constexpr auto urlNotHttp = u"http/https 주소를 확인하십시오.";
constexpr auto saveFailed = u"저장하지 못했습니다. 입력 내용을 유지했습니다.";

QString fixedText(const char16_t *constant) {
    return QString::fromUtf16(constant);
}

QString titleMessage(const QString &title) {
    return notes::trimmed(QStringView(title)).isEmpty() ? fixedText(titleRequired) : QString();
}

// An empty link is allowed; anything else must be a link the note record would accept.
QString urlMessage(const QString &url) {
    const QString link = notes::trimmed(url);
    return link.isEmpty() || notes::isValidNoteUrl(link) ? QString() : fixedText(urlNotHttp);
}

} // namespace

NoteEditor::NoteEditor(std::optional<notes::Note> note, SaveCallback onSave, QObject *parent)
    : QObject(parent)
    , onSave(std::move(onSave))
    , _heading(fixedText(note ? headingEdit : headingNew)) {
    if (note) {
        _title = note->title();
        _body = note->body();
        _url = note->url().value_or(QString());
    }
}

QString NoteEditor::saveLabel() const {
    return fixedText(_saving ? savingButtonLabel : saveButtonLabel);
}

QString NoteEditor::titleLabel() const {
    return fixedText(titleFieldLabel);
}

QString NoteEditor::bodyLabel() const {
    return fixedText(bodyFieldLabel);
}

QString NoteEditor::urlLabel() const {
    return fixedText(urlFieldLabel);
}

QString NoteEditor::urlHint() const {
    return fixedText(urlFieldHint);
}

QString NoteEditor::cancelLabel() const {
    return fixedText(cancelButtonLabel);
}

void NoteEditor::setTitle(const QString &title) {
    if (title == _title) return;
    _title = title;
    emit titleChanged();
}

void NoteEditor::setBody(const QString &body) {
    if (body == _body) return;
    _body = body;
    emit bodyChanged();
}

void NoteEditor::setUrl(const QString &url) {
    if (url == _url) return;
    _url = url;
    emit urlChanged();
}

void NoteEditor::_save() {
    if (_saving) return;
    if (!validate()) return;
    setSaving(true);
    setError(QString());
    // Fire and forget: runSave guards itself, and its frame keeps the callback alive until it answers.
    runSave(onSave, _title, _body, _url);
}

void NoteEditor::cancel() {
    if (_saving) return;
    close();
}

bool NoteEditor::requestBack() {
    if (_saving) return false;
    close();
    return true;
}

// Messages are replaced only here, so one stays until the next save attempt even if the user has
// corrected the field meanwhile.
bool NoteEditor::validate() {
    QString titleError = titleMessage(_title);
    QString urlError = urlMessage(_url);
    const bool valid = titleError.isEmpty() && urlError.isEmpty();
    if (titleError != _titleError || urlError != _urlError) {
        _titleError = std::move(titleError);
        _urlError = std::move(urlError);
        emit validationChanged();
    }
    return valid;
}

// The callback is taken by value so that a lambda's captures outlive this editor: the home screen
// may delete the editor while its callback is still waiting for the store.
QCoro::Task<> NoteEditor::runSave(SaveCallback callback, QString title, QString body, QString url) {
    const QPointer<NoteEditor> self(this);
    try {
        QCoro::Task<bool> answer = callback(std::move(title), std::move(body), std::move(url));
        const bool saved = co_await answer;
        if (self && self->_open) self->finishSave(saved);
    } catch (const std::exception &error) {
        reportUnexpectedError("note editor save", error);
        if (self && self->_open) self->finishSave(false);
    } catch (...) {
        reportUnexpectedError("note editor save");
        if (self && self->_open) self->finishSave(false);
    }
}

void NoteEditor::finishSave(bool saved) {
    if (saved) {
        close();
        return;
    }
    setSaving(false);
    setError(fixedText(saveFailed));
}

void NoteEditor::setSaving(bool saving) {
    if (saving == _saving) return;
    _saving = saving;
    emit savingChanged();
}

void NoteEditor::setError(const QString &error) {
    if (error == _error) return;
    _error = error;
    emit errorChanged();
}

void NoteEditor::close() {
    if (!_open) return;
    _open = false;
    emit closed();
}

} // namespace ui
