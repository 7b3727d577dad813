#include "notes_home_state.h"

#include "notes/note_validation_exception.h"
#include "notes/notes_document.h"
#include "notes_home.h"
#include "text_clipboard.h"
#include "ui/core/app_version.h"
#include "ui/core/fixed_text.h"
#include "ui/core/guarded_task.h"
#include "ui/dialogs/delete_confirmation.h"
#include "ui/dialogs/export_dialog.h"
#include "ui/dialogs/import_dialog.h"
#include "ui/dialogs/note_editor.h"

#include <QPointer>
#include <QRandomGenerator>

namespace ui {

namespace {

constexpr auto loadFailed = u"저장된 메모를 읽지 못했습니다. 기존 데이터를 덮어쓰지 않았습니다.";
constexpr auto saveFailed = u"저장하지 못했습니다. 기존 메모를 유지했습니다. 다시 시도하십시오.";
constexpr auto noteSaved = u"메모를 저장했습니다.";
constexpr auto noteDeleted = u"메모를 삭제했습니다.";
constexpr auto notesMerged = u"개 메모를 확인하여 병합했습니다.";
constexpr auto documentCopied = u"JSON을 복사했습니다.";
constexpr auto copyFailed = u"복사하지 못했습니다. JSON 텍스트를 선택하여 복사하십시오.";
constexpr auto noMatches = u"검색 결과가 없습니다.";
constexpr auto noNotesYet = u"아직 메모가 없습니다.\n새 메모로 첫 기록을 남겨보십시오.";

// New identifiers end in a draw below 2^30 - 1 (not 2^30), so they never exceed 8 hex digits.
constexpr quint32 identifierDrawBound = 1073741823;
// An edited note must come out later than the note it replaces, or the newer-wins merge drops it.
constexpr qint64 editBumpUs = 1000;

} // namespace

NotesHomeState::NotesHomeState(NotesHome *home)
    : QObject(home)
    , _home(home)
    , _clock(&notes::Instant::nowUtc)
    , _random([](quint32 bound) { return QRandomGenerator::global()->bounded(bound); }) {
}

QString NotesHomeState::countText() const {
    return u"메모 "_qs + QString::number(_visible.count()) + u"개 / 전체 "_qs +
           QString::number(totalCount()) + u"개"_qs;
}

QString NotesHomeState::emptyText() const {
    return fixedText(_notes.isEmpty() ? noNotesYet : noMatches);
}

QString NotesHomeState::version() {
    return appVersionText();
}

void NotesHomeState::setQuery(const QString &query) {
    if (query == _query) return;
    _query = query;
    emit queryChanged();
    refreshVisible();
}

void NotesHomeState::start() {
    startGuarded("home load", _load());
}

void NotesHomeState::retry() {
    startGuarded("home load", _load());
}

void NotesHomeState::editNote(const QString &id) {
    if (_saving) return;
    if (const auto note = noteWithId(id)) startGuarded("home edit", _edit(note));
}

void NotesHomeState::newNote() {
    if (!canEdit()) return;
    startGuarded("home edit", _edit(std::nullopt));
}

void NotesHomeState::deleteNote(const QString &id) {
    if (_saving) return;
    if (const auto note = noteWithId(id)) startGuarded("home delete", _delete(*note));
}

void NotesHomeState::menuSelected(const QString &value) {
    if (value == u"import") {
        if (canEdit()) startGuarded("home import", _import());
    } else if (value == u"export") {
        if (canEdit()) startGuarded("home export", _export());
    } else if (value == u"about") {
        _about();
    }
}

QCoro::Task<> NotesHomeState::_load() {
    const QPointer<NotesHomeState> self(this);
    const std::shared_ptr<storage::NoteStore> store = _home->store();
    setLoading(true);
    setLoadError(std::nullopt);
    try {
        QCoro::Task<notes::NoteList> reading = store->load();
        notes::NoteList loaded = co_await reading;
        if (self) setNotes(std::move(loaded));
    } catch (...) {
        // Whatever went wrong, the document stays as it is; the error itself is not shown.
        if (self) setLoadError(fixedText(loadFailed));
    }
    if (self) setLoading(false);
}

QCoro::Task<bool> NotesHomeState::_persist(notes::NoteList next, QString successMessage) {
    if (_saving || _loading || _loadError) co_return false;
    const QPointer<NotesHomeState> self(this);
    // Held by the frame: the write still completes if the screen goes away meanwhile.
    const std::shared_ptr<storage::NoteStore> store = _home->store();
    setSaving(true);
    bool written = false;
    try {
        QCoro::Task<> writing = store->save(next);
        co_await writing;
        if (self) {
            setNotes(std::move(next));
            _message(successMessage);
            written = true;
        }
    } catch (const notes::NoteValidationException &refusal) {
        if (self) _message(refusal.message());
    } catch (...) {
        if (self) _message(fixedText(saveFailed));
    }
    if (self) setSaving(false);
    co_return written;
}

void NotesHomeState::_message(const QString &text) {
    emit message(text);
}

QCoro::Task<> NotesHomeState::_edit(std::optional<notes::Note> note) {
    const QPointer<NotesHomeState> self(this);
    auto *editor = new NoteEditor(
        note,
        [self, note](QString title, QString body, QString url) -> QCoro::Task<bool> {
            if (!self) return []() -> QCoro::Task<bool> { co_return false; }();
            return self->saveNote(note, std::move(title), std::move(body), std::move(url));
        },
        this);
    emit editorOpened(editor);
    co_await editor->whenClosed();
}

QCoro::Task<bool> NotesHomeState::saveNote(std::optional<notes::Note> note, QString title, QString body,
                                           QString url) {
    try {
        notes::Instant at = _clock();
        if (note && at <= note->updatedAt())
            at = notes::Instant::fromMicrosecondsSinceEpoch(note->updatedAt().microsecondsSinceEpoch() +
                                                            editBumpUs);
        const QString id = note ? note->id() : newIdentifier();
        const notes::Note saved(id, title, body, std::move(url), at);
        notes::NoteList merged = notes::mergeNotes(_notes, {saved});
        QCoro::Task<bool> writing = _persist(std::move(merged), fixedText(noteSaved));
        co_return co_await writing;
    } catch (const notes::NoteValidationException &refusal) {
        _message(refusal.message());
        co_return false;
    }
}

QString NotesHomeState::newIdentifier() const {
    const qint64 now = _clock().microsecondsSinceEpoch();
    return QString::number(now) + u'-' + QString::number(_random(identifierDrawBound), 16);
}

QCoro::Task<> NotesHomeState::_delete(notes::Note note) {
    const QPointer<NotesHomeState> self(this);
    auto *confirmation = new DeleteConfirmation(note, this);
    emit deleteConfirmationOpened(confirmation);
    // Read through the base: the confirmation may be closing because it is being destroyed.
    DialogController *asked = confirmation;
    co_await asked->whenClosed();
    // The confirmation is a child of this state: if it went away with the screen, so did `self`.
    if (!self || !asked->accepted()) co_return;
    notes::NoteList remaining;
    remaining.reserve(_notes.size());
    for (const notes::Note &kept : _notes) {
        if (kept.id() != note.id()) remaining.append(kept);
    }
    QCoro::Task<bool> writing = _persist(std::move(remaining), fixedText(noteDeleted));
    co_await writing;
}

QCoro::Task<> NotesHomeState::_import() {
    const QPointer<NotesHomeState> self(this);
    auto *dialog = new ImportDialog(
        [self](notes::NoteList incoming) -> QCoro::Task<bool> {
            if (!self) return []() -> QCoro::Task<bool> { co_return false; }();
            return self->importNotes(std::move(incoming));
        },
        this);
    emit importOpened(dialog);
    co_await dialog->whenClosed();
}

QCoro::Task<bool> NotesHomeState::importNotes(notes::NoteList incoming) {
    try {
        notes::NoteList merged = notes::mergeNotes(_notes, incoming);
        // The count is that of the pasted document, not of the notes that changed.
        QString done = QString::number(incoming.size()) + fixedText(notesMerged);
        QCoro::Task<bool> writing = _persist(std::move(merged), std::move(done));
        co_return co_await writing;
    } catch (const notes::NoteValidationException &refusal) {
        _message(refusal.message());
        co_return false;
    }
}

QCoro::Task<> NotesHomeState::_export() {
    // Encoded before any dialog opens; a failure here (which a collection that was read or written
    // cannot produce) ends the operation without a dialog.
    QString document = notes::exportNotesJson(_notes);
    const QPointer<NotesHomeState> self(this);
    auto *dialog = new ExportDialog(
        std::move(document),
        [self](QString text) -> QCoro::Task<bool> {
            if (!self) return []() -> QCoro::Task<bool> { co_return false; }();
            return self->copyDocument(std::move(text));
        },
        this);
    emit exportOpened(dialog);
    co_await dialog->whenClosed();
}

QCoro::Task<bool> NotesHomeState::copyDocument(QString document) {
    const std::shared_ptr<TextClipboard> clipboard = _home->clipboard();
    const bool copied = clipboard && clipboard->setText(document);
    _message(fixedText(copied ? documentCopied : copyFailed));
    co_return copied;
}

void NotesHomeState::_about() {
    emit aboutRequested();
}

std::optional<notes::Note> NotesHomeState::noteWithId(const QString &id) const {
    for (const notes::Note &note : _notes) {
        if (note.id() == id) return note;
    }
    return std::nullopt;
}

void NotesHomeState::setLoading(bool loading) {
    if (loading == _loading) return;
    _loading = loading;
    emit loadingChanged();
    emit canEditChanged();
}

void NotesHomeState::setSaving(bool saving) {
    if (saving == _saving) return;
    _saving = saving;
    emit savingChanged();
    emit canEditChanged();
}

void NotesHomeState::setLoadError(std::optional<QString> error) {
    if (error == _loadError) return;
    _loadError = std::move(error);
    emit loadErrorChanged();
    emit canEditChanged();
}

void NotesHomeState::setNotes(notes::NoteList notes) {
    _notes = std::move(notes);
    emit notesChanged();
    refreshVisible();
}

void NotesHomeState::refreshVisible() {
    _visible.setNotes(NoteListModel::visibleNotes(_notes, _query));
    emit countsChanged();
}

} // namespace ui
