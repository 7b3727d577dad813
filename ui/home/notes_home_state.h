#pragma once

#include "note_list_model.h"
#include "notes/instant.h"
#include "notes/note.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace ui {

class DeleteConfirmation;
class ExportDialog;
class ImportDialog;
class NoteEditor;
class NotesHome;

// The home screen's state and every operation that reads, changes or exports the collection. The
// collection changes only after the store confirmed a write of exactly the new collection, or after
// a load; after a failed load nothing is written at all, so a document that could not be read is
// never overwritten. Dialogs are announced through signals with their controller; the view shows
// them and calls the controller's release() once it has closed.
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
    using Clock = std::function<notes::Instant()>;
    // A uniform draw from 0 (inclusive) to the bound (exclusive).
    using Random = std::function<quint32(quint32 bound)>;

    explicit NotesHomeState(NotesHome *home);

    [[nodiscard]] bool loading() const { return _loading; }
    [[nodiscard]] bool saving() const { return _saving; }
    [[nodiscard]] QString loadError() const { return _loadError.value_or(QString()); }
    [[nodiscard]] bool canEdit() const { return !_loading && !_saving && !_loadError; }
    [[nodiscard]] QString query() const { return _query; }
    [[nodiscard]] NoteListModel *visibleNotes() { return &_visible; }
    [[nodiscard]] const notes::NoteList &notes() const { return _notes; }
    [[nodiscard]] int totalCount() const { return int(_notes.size()); }
    [[nodiscard]] QString countText() const;
    [[nodiscard]] QString emptyText() const;
    // "1.0.1 (3)".
    [[nodiscard]] static QString version();

    void setQuery(const QString &query);
    // For tests: the clock of new modification instants and the source of new identifiers.
    void setClock(Clock clock) { _clock = std::move(clock); }
    void setRandom(Random random) { _random = std::move(random); }

    // Starts the first load; called once the screen is shown.
    Q_INVOKABLE void start();
    // "다시 읽기" in the error view.
    Q_INVOKABLE void retry();
    // A tap on a card (its note's identifier), or the floating button (no identifier).
    Q_INVOKABLE void editNote(const QString &id);
    Q_INVOKABLE void newNote();
    // A card's delete button.
    Q_INVOKABLE void deleteNote(const QString &id);
    // The app bar menu: "import", "export" or "about"; anything else does nothing.
    Q_INVOKABLE void menuSelected(const QString &value);

    // The operations themselves, awaitable from tests.
    QCoro::Task<> _load();
    QCoro::Task<bool> _persist(notes::NoteList next, QString successMessage);
    void _message(const QString &text);
    QCoro::Task<> _edit(std::optional<notes::Note> note);
    QCoro::Task<> _delete(notes::Note note);
    QCoro::Task<> _import();
    QCoro::Task<> _export();
    void _about();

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
    void editorOpened(ui::NoteEditor *editor);
    void importOpened(ui::ImportDialog *dialog);
    void exportOpened(ui::ExportDialog *dialog);
    void deleteConfirmationOpened(ui::DeleteConfirmation *confirmation);
    void aboutRequested();

private:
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

    NotesHome *const _home;
    notes::NoteList _notes;
    bool _loading = true;
    bool _saving = false;
    std::optional<QString> _loadError;
    QString _query;
    NoteListModel _visible;
    Clock _clock;
    Random _random;
};

} // namespace ui
