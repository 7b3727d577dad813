/*
 * Runs the home screen's operations as coroutines started from the public slots. A change first
 * shows a dialog, then builds a complete new list from m_notes and passes it to persist(), which
 * saves it and only then puts it in place through setNotes(). The loading, saving and load error
 * fields together decide canEdit() and make persist() refuse. The state can be destroyed during a
 * wait, so code that needs it afterwards checks a QPointer first.
 */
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

using namespace Qt::StringLiterals;

namespace ui {

namespace {

constexpr auto loadFailed = u"저장된 메모를 읽지 못했습니다. 기존 데이터를 덮어쓰지 않았습니다.";
constexpr auto saveFailed = u"저장하지 못했습니다. 기존 메모를 유지했습니다. 다시 시도하십시오.";
constexpr auto noteSaved = u"메모를 저장했습니다.";
constexpr auto noteDeleted = u"메모를 삭제했습니다.";
// Follows the number directly, so importing 3 notes gives "3개 메모를 확인하여 병합했습니다."
constexpr auto notesMerged = u"개 메모를 확인하여 병합했습니다.";
constexpr auto documentCopied = u"JSON을 복사했습니다.";
constexpr auto copyFailed = u"복사하지 못했습니다. JSON 텍스트를 선택하여 복사하십시오.";
constexpr auto noMatches = u"검색 결과가 없습니다.";
constexpr auto noNotesYet = u"아직 메모가 없습니다.\n새 메모로 첫 기록을 남겨보십시오.";

// New identifiers end in a draw below 2^30 - 1 (not 2^30), so they never exceed 8 hex digits.
constexpr quint32 identifierDrawBound = 1073741823;
// An edited note must come out later than the note it replaces, or the newer-wins merge drops it.
constexpr qint64 editBumpUs = 1000;

// Gives guarded() a finished task to return, since its lambda uses a plain return and so cannot
// co_return false itself.
QCoro::Task<bool> answeredNo() {
    co_return false;
}

} // namespace

// The home is also the QObject parent, so the state is deleted with it and m_home can be a plain
// pointer.
NotesHomeState::NotesHomeState(NotesHome *home)
    : QObject(home)
    , m_home(home)
    , m_clock(&notes::Instant::nowUtc)
    , m_random([](quint32 bound) { return QRandomGenerator::global()->bounded(bound); }) {
}

QString NotesHomeState::countText() const {
    return u"메모 "_s + QString::number(m_visible.count()) + u"개 / 전체 "_s + QString::number(totalCount()) +
           u"개"_s;
}

QString NotesHomeState::emptyText() const {
    // Depends on the whole collection and not on the query: with 5 notes and a search that matches
    // none, the text is noMatches.
    return fixedText(m_notes.isEmpty() ? noNotesYet : noMatches);
}

QString NotesHomeState::version() {
    return appVersionText();
}

void NotesHomeState::setQuery(const QString &query) {
    // Compares the text as typed, while visibleNotes() trims it for matching. Going from "a" to "a
    // " therefore still counts as a change and filters again.
    if (query == m_query) return;
    m_query = query;
    emit queryChanged();
    refreshVisible();
}

void NotesHomeState::start() {
    startGuarded("home load", load());
}

void NotesHomeState::retry() {
    startGuarded("home load", load());
}

void NotesHomeState::editNote(const QString &id) {
    if (m_saving) return;
    // An identifier that is not in the collection is ignored. The operation gets its own copy of
    // the note, so replacing m_notes while the dialog is open does not affect it.
    if (const auto note = noteWithId(id)) startGuarded("home edit", edit(note));
}

void NotesHomeState::newNote() {
    if (!canEdit()) return;
    startGuarded("home edit", edit(std::nullopt));
}

void NotesHomeState::deleteNote(const QString &id) {
    if (m_saving) return;
    if (const auto note = noteWithId(id)) startGuarded("home delete", confirmDelete(*note));
}

// Import and export do nothing while canEdit() is false; the about box opens in any state.
void NotesHomeState::menuSelected(MenuItem item) {
    switch (item) {
    case ImportNotes:
        if (canEdit()) startGuarded("home import", importDocument());
        return;
    case ExportNotes:
        if (canEdit()) startGuarded("home export", exportDocument());
        return;
    case About:
        emit aboutRequested();
        return;
    }
}

QCoro::Task<> NotesHomeState::load() {
    const QPointer<NotesHomeState> self(this);
    const std::shared_ptr<storage::NoteStore> store = m_home->store();
    // m_loading starts out true, so on the first load this emits nothing; on a retry it does.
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
    // Comes after the notes or the error are set. In the other order, canEdit() would be true for
    // a moment after a failed load.
    if (self) setLoading(false);
}

QCoro::Task<bool> NotesHomeState::persist(notes::NoteList next, QString successMessage) {
    // Repeats the check the slots made, because a dialog may have stayed open while a load or
    // another write began. This refusal sends no message; the caller just gets false.
    if (m_saving || m_loading || m_loadError) co_return false;
    const QPointer<NotesHomeState> self(this);
    // Held by the frame: the write still completes if the screen goes away meanwhile.
    const std::shared_ptr<storage::NoteStore> store = m_home->store();
    setSaving(true);
    bool written = false;
    try {
        // The list is passed on here but moved from only after the wait, so it stays whole in this
        // frame while the store works. If the state is gone by then, the answer is false even
        // though the write succeeded.
        QCoro::Task<> writing = store->save(next);
        co_await writing;
        if (self) {
            setNotes(std::move(next));
            emit message(successMessage);
            written = true;
        }
    } catch (const notes::NoteValidationException &refusal) {
        if (self) emit message(refusal.message());
    } catch (...) {
        if (self) emit message(fixedText(saveFailed));
    }
    // Saving ends only after the new notes are in place and the message is out, so a slot called
    // from either signal still finds m_saving set and starts no second write.
    if (self) setSaving(false);
    co_return written;
}

DialogController::ClosedAwaiter NotesHomeState::show(DialogController *dialog) {
    emit dialogOpened(dialog);
    return dialog->whenClosed();
}

template <typename Callback, typename Operation> Callback NotesHomeState::guarded(Operation operation) {
    // Must not become a coroutine itself: its captures would then live in the callback object,
    // which may be destroyed during the wait. As it is, the operation takes its arguments by value
    // into its own frame before this returns. std::invoke lets the operation be a lambda or a
    // member function pointer.
    return [self = QPointer<NotesHomeState>(this), operation](auto... arguments) -> QCoro::Task<bool> {
        if (!self) return answeredNo();
        return std::invoke(operation, *self, std::move(arguments)...);
    };
}

QCoro::Task<> NotesHomeState::edit(std::optional<notes::Note> note) {
    // Built before the wait: g++ 12 mishandles temporaries inside a co_await expression.
    auto *editor =
        new NoteEditor(note,
                       guarded<NoteEditor::SaveCallback>(
                           [note](NotesHomeState &state, QString title, QString body, QString url) {
                               // Passes the note the editor was opened with, which makes
                               // saveNote() keep its identifier; for a new note it is nullopt and
                               // an identifier is drawn.
                               return state.saveNote(note, std::move(title), std::move(body), std::move(url));
                           }),
                       this);
    co_await show(editor);
}

QCoro::Task<bool> NotesHomeState::saveNote(std::optional<notes::Note> note, QString title, QString body,
                                           QString url) {
    try {
        // The bump applies when the clock has not moved past the note's last change, for instance
        // after it was set back. With a note changed at 5000 µs and a clock at 4200 µs, the new
        // instant is 6000 µs.
        notes::Instant at = m_clock();
        if (note && at <= note->updatedAt())
            at = notes::Instant::fromMicrosecondsSinceEpoch(note->updatedAt().microsecondsSinceEpoch() +
                                                            editBumpUs);
        const QString id = note ? note->id() : newIdentifier();
        const notes::Note saved(id, title, body, std::move(url), at);
        notes::NoteList merged = notes::mergeNotes(m_notes, {saved});
        QCoro::Task<bool> writing = persist(std::move(merged), fixedText(noteSaved));
        co_return co_await writing;
    } catch (const notes::NoteValidationException &refusal) {
        // Reports a refusal from building or merging the note, before any write starts. persist()
        // reports its own refusals and answers false, and nothing after that wait touches the
        // state.
        emit message(refusal.message());
        co_return false;
    }
}

QString NotesHomeState::newIdentifier() const {
    const qint64 now = m_clock().microsecondsSinceEpoch();
    // With the clock at 1700000000000000 µs and a draw of 255, this gives "1700000000000000-ff".
    return QString::number(now) + u'-' + QString::number(m_random(identifierDrawBound), 16);
}

QCoro::Task<> NotesHomeState::confirmDelete(notes::Note note) {
    const QPointer<NotesHomeState> self(this);
    // Read through the base: the confirmation may be closing because it is being destroyed.
    DialogController *asked = new DeleteConfirmation(note, this);
    co_await show(asked);
    // The confirmation is a child of this state: if it went away with the screen, so did `self`.
    if (!self || !asked->accepted()) co_return;
    // Built from m_notes after the dialog has closed, so changes made while it was open are kept.
    // Notes are matched by identifier alone, so a newer version of the same note is removed too.
    notes::NoteList remaining;
    remaining.reserve(m_notes.size());
    for (const notes::Note &kept : m_notes) {
        if (kept.id() != note.id()) remaining.append(kept);
    }
    QCoro::Task<bool> writing = persist(std::move(remaining), fixedText(noteDeleted));
    co_await writing;
}

QCoro::Task<> NotesHomeState::importDocument() {
    auto *dialog =
        new ImportDialog(guarded<ImportDialog::ImportCallback>(&NotesHomeState::importNotes), this);
    co_await show(dialog);
}

QCoro::Task<bool> NotesHomeState::importNotes(notes::NoteList incoming) {
    try {
        notes::NoteList merged = notes::mergeNotes(m_notes, incoming);
        // The count is that of the pasted document, not of the notes that changed.
        QString done = QString::number(incoming.size()) + fixedText(notesMerged);
        QCoro::Task<bool> writing = persist(std::move(merged), std::move(done));
        co_return co_await writing;
    } catch (const notes::NoteValidationException &refusal) {
        emit message(refusal.message());
        co_return false;
    }
}

QCoro::Task<> NotesHomeState::exportDocument() {
    // Encoded before any dialog opens; a failure here (which a collection that was read or written
    // cannot produce) ends the operation without a dialog.
    QString document = notes::exportNotesJson(m_notes);
    auto *dialog = new ExportDialog(std::move(document),
                                    guarded<ExportDialog::CopyCallback>(&NotesHomeState::copyDocument), this);
    co_await show(dialog);
}

QCoro::Task<bool> NotesHomeState::copyDocument(QString document) {
    const std::shared_ptr<TextClipboard> clipboard = m_home->clipboard();
    // Without a clipboard object the copy counts as failed, and the message asks the user to
    // select the text by hand.
    const bool copied = clipboard && clipboard->setText(document);
    emit message(fixedText(copied ? documentCopied : copyFailed));
    co_return copied;
}

std::optional<notes::Note> NotesHomeState::noteWithId(const QString &id) const {
    for (const notes::Note &note : m_notes) {
        if (note.id() == id) return note;
    }
    return std::nullopt;
}

void NotesHomeState::setLoading(bool loading) {
    if (loading == m_loading) return;
    m_loading = loading;
    emit loadingChanged();
    emit canEditChanged();
}

void NotesHomeState::setSaving(bool saving) {
    if (saving == m_saving) return;
    m_saving = saving;
    emit savingChanged();
    emit canEditChanged();
}

void NotesHomeState::setLoadError(std::optional<QString> error) {
    if (error == m_loadError) return;
    m_loadError = std::move(error);
    emit loadErrorChanged();
    emit canEditChanged();
}

void NotesHomeState::setNotes(notes::NoteList notes) {
    m_notes = std::move(notes);
    // Sent before the visible list is rebuilt, so a handler sees the new total but still the old
    // rows.
    emit notesChanged();
    refreshVisible();
}

void NotesHomeState::refreshVisible() {
    m_visible.setNotes(NoteListModel::visibleNotes(m_notes, m_query));
    // countText() reads both the visible and the total count, so this waits until the model holds
    // the new list.
    emit countsChanged();
}

} // namespace ui
