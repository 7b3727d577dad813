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
    // Obtains the shared preferences, reloads them and reads the document; the document is parsed on
    // the storage worker (2 MiB take the UI thread about 5 ms), right behind the reading.
    auto reading = Preferences::freshString(QString::fromUtf16(notesPreferenceKey),
                                            [](const QString &text) { return notes::parseNotesJson(text); });
    std::optional<notes::NoteList> parsed = co_await reading;
    if (!parsed) co_return notes::NoteList(noNotes());
    co_return std::move(*parsed);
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
