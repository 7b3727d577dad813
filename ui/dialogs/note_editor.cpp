#include "note_editor.h"

#include "notes/text.h"
#include "ui/core/fixed_text.h"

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
    : DialogController(parent)
    , onSave(std::move(onSave))
    , _heading(fixedText(note ? headingEdit : headingNew)) {
    if (note) {
        _title = note->title();
        _body = note->body();
        _url = note->url().value_or(QString());
    }
}

QString NoteEditor::saveLabel() const {
    return fixedText(saving() ? savingButtonLabel : saveButtonLabel);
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
    if (saving()) return;
    if (!validate()) return;
    // The callback is copied into the answer so that a lambda's captures outlive this editor: the
    // home screen may delete the editor while its callback is still waiting for the store.
    submit("note editor save", [callback = onSave, title = _title, body = _body, url = _url] {
        return callback(title, body, url);
    });
}

QString NoteEditor::failureText() const {
    return fixedText(saveFailed);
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

} // namespace ui
