#include "preferences_note_store.h"

#include "preferences.h"
#include "storage_error.h"
#include "worker.h"

#include "notes/notes_document.h"

#include <QCoro/QCoroFuture>

namespace storage {
namespace {

const notes::NoteList &noNotes() {
    static const notes::NoteList empty;
    return empty;
}

} // namespace

QCoro::Task<notes::NoteList> PreferencesNoteStore::load() {
    auto obtain = Preferences::shared();
    const std::shared_ptr<Preferences> preferences = co_await obtain;
    auto reload = preferences->reload();
    co_await reload;
    const std::optional<QString> document = preferences->getString(QString::fromUtf16(notesPreferenceKey));
    if (!document) co_return notes::NoteList(noNotes());
    // Reading 2 MiB takes the UI thread about 5 ms; the worker does it.
    const auto parsing = detail::runOnWorker([text = *document] { return notes::parseNotesJson(text); });
    auto parsed = co_await parsing;
    co_return detail::takeValue(std::move(parsed));
}

QCoro::Task<> PreferencesNoteStore::save(notes::NoteList notes) {
    // Encoding a 2 MiB collection takes the UI thread 2 to 4 ms, a frame's whole budget, so it runs
    // on the storage worker; it still completes before the preferences are touched.
    const auto encoding =
        detail::runOnWorker([notes = std::move(notes)] { return notes::exportNotesJson(notes); });
    auto encoded = co_await encoding;
    QString document = detail::takeValue(std::move(encoded));

    auto obtain = Preferences::shared();
    const std::shared_ptr<Preferences> preferences = co_await obtain;
    auto write = preferences->setString(QString::fromUtf16(notesPreferenceKey), std::move(document));
    const bool accepted = co_await write;
    if (!accepted) throw StorageError(QString::fromUtf16(saveRefusedMessage));
}

} // namespace storage
