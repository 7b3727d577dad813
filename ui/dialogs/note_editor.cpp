#include "note_editor.h"

#include "notes/text.h"
#include "ui/core/fixed_text.h"

namespace ui {

namespace {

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
    , m_onSave(std::move(onSave))
    , m_isNew(!note) {
    if (note) {
        m_title = note->title();
        m_body = note->body();
        m_url = note->url().value_or(QString());
    }
}

void NoteEditor::setTitle(const QString &title) {
    if (title == m_title) return;
    m_title = title;
    emit titleChanged();
}

void NoteEditor::setBody(const QString &body) {
    if (body == m_body) return;
    m_body = body;
    emit bodyChanged();
}

void NoteEditor::setUrl(const QString &url) {
    if (url == m_url) return;
    m_url = url;
    emit urlChanged();
}

void NoteEditor::save() {
    if (busy()) return;
    if (!validate()) {
        // The field checks say why, beside their fields; the inline error stays as it was.
        emit failed();
        return;
    }
    // The callback is copied into the answer so that a lambda's captures outlive this editor: the
    // home screen may delete the editor while its callback is still waiting for the store.
    submit("note editor save", [callback = m_onSave, title = m_title, body = m_body, url = m_url] {
        return callback(title, body, url);
    });
}

QString NoteEditor::failureText() const {
    return fixedText(saveFailed);
}

// Messages are replaced only here, so one stays until the next save attempt even if the user has
// corrected the field meanwhile.
bool NoteEditor::validate() {
    QString titleError = titleMessage(m_title);
    QString urlError = urlMessage(m_url);
    const bool valid = titleError.isEmpty() && urlError.isEmpty();
    if (titleError != m_titleError || urlError != m_urlError) {
        m_titleError = std::move(titleError);
        m_urlError = std::move(urlError);
        emit validationChanged();
    }
    return valid;
}

} // namespace ui
