#pragma once

#include "note_list_model.h"
#include "notes/instant.h"
#include "notes/note.h"
#include "ui/core/dialog_controller.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The test reaches the operations behind the public actions.
class TestNotesHomeState;

namespace ui {

class DialogController;
class NotesHome;

// The home screen's state and every operation that reads, changes or exports the collection. The
// collection changes only after the store confirmed a write of exactly the new collection, or after
// a load; after a failed load nothing is written at all, so a document that could not be read is
// never overwritten. Every dialog with a controller opens through dialogOpened; the view shows it
// and calls the controller's release() once it has closed.
class NotesHomeState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home state is created in C++ with its store")
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadErrorChanged)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY canEditChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(ui::NoteListModel *visibleNotes READ visibleNotes CONSTANT)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY notesChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY countsChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY notesChanged)
    Q_PROPERTY(QString version READ version CONSTANT)

public:
    // The app bar menu's items.
    enum MenuItem { ImportNotes, ExportNotes, About };
    Q_ENUM(MenuItem)

    using Clock = std::function<notes::Instant()>;
    // A uniform draw from 0 (inclusive) to the bound (exclusive).
    using Random = std::function<quint32(quint32 bound)>;

    explicit NotesHomeState(NotesHome *home);

    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool saving() const { return m_saving; }
    [[nodiscard]] QString loadError() const { return m_loadError.value_or(QString()); }
    [[nodiscard]] bool canEdit() const { return !m_loading && !m_saving && !m_loadError; }
    [[nodiscard]] QString query() const { return m_query; }
    [[nodiscard]] NoteListModel *visibleNotes() { return &m_visible; }
    [[nodiscard]] const notes::NoteList &notes() const { return m_notes; }
    [[nodiscard]] int totalCount() const { return int(m_notes.size()); }
    [[nodiscard]] QString countText() const;
    [[nodiscard]] QString emptyText() const;
    // "1.0.1 (3)".
    [[nodiscard]] static QString version();

    void setQuery(const QString &query);
    // For tests: the clock of new modification instants and the source of new identifiers.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setRandom(Random random) { m_random = std::move(random); }

    // Starts the first load; called once the screen is shown.
    Q_INVOKABLE void start();
    // "다시 읽기" in the error view.
    Q_INVOKABLE void retry();
    // A tap on a card (its note's identifier), or the floating button (no identifier).
    Q_INVOKABLE void editNote(const QString &id);
    Q_INVOKABLE void newNote();
    // A card's delete button.
    Q_INVOKABLE void deleteNote(const QString &id);
    Q_INVOKABLE void menuSelected(ui::NotesHomeState::MenuItem item);

signals:
    void loadingChanged();
    void savingChanged();
    void loadErrorChanged();
    void canEditChanged();
    void queryChanged();
    void notesChanged();
    void countsChanged();
    // A transient message for the snack bar; a new one replaces the one shown.
    void message(const QString &text);
    // A dialog to show: the view picks the dialog's look by the controller's type.
    void dialogOpened(ui::DialogController *dialog);
    // The about box, which has no controller: it shows what the window already holds.
    void aboutRequested();

private:
    friend class ::TestNotesHomeState;

    QCoro::Task<> load();
    QCoro::Task<bool> persist(notes::NoteList next, QString successMessage);
    QCoro::Task<> edit(std::optional<notes::Note> note);
    QCoro::Task<> confirmDelete(notes::Note note);
    QCoro::Task<> importDocument();
    QCoro::Task<> exportDocument();

    // Shows the dialog and resumes once it has closed.
    DialogController::ClosedAwaiter show(DialogController *dialog);
    // A dialog's callback that runs `operation` on this state; once the state is gone, it answers
    // false without touching it. The dialog may outlive the screen while its callback works.
    template <typename Callback, typename Operation> Callback guarded(Operation operation);

    QCoro::Task<bool> saveNote(std::optional<notes::Note> note, QString title, QString body, QString url);
    QCoro::Task<bool> importNotes(notes::NoteList incoming);
    QCoro::Task<bool> copyDocument(QString document);
    [[nodiscard]] QString newIdentifier() const;
    [[nodiscard]] std::optional<notes::Note> noteWithId(const QString &id) const;

    void setLoading(bool loading);
    void setSaving(bool saving);
    void setLoadError(std::optional<QString> error);
    void setNotes(notes::NoteList notes);
    void refreshVisible();

    NotesHome *const m_home;
    notes::NoteList m_notes;
    bool m_loading = true;
    bool m_saving = false;
    std::optional<QString> m_loadError;
    QString m_query;
    NoteListModel m_visible;
    Clock m_clock;
    Random m_random;
};

} // namespace ui
