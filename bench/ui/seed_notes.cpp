// Stores one of the benchmark collections as the current user's notes, through the same store the
// program reads them with ($XDG_CONFIG_HOME/Quillmere/preferences.json), so that the whole program
// can be started over it.
//
//   XDG_CONFIG_HOME=/tmp/somewhere ./seed_notes korean|ascii|unbroken

#include "unbroken_notes.h"

#include "note_fixtures.h"
#include "storage/json_file_preferences.h"
#include "storage/preferences.h"
#include "storage/preferences_note_store.h"
#include "task_runner.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    const char *kind = argc == 2 ? argv[1] : "";
    notes::NoteList collection;
    if (std::strcmp(kind, "korean") == 0)
        collection = fixtures::koreanNotes();
    else if (std::strcmp(kind, "ascii") == 0)
        collection = fixtures::asciiNotes();
    else if (std::strcmp(kind, "unbroken") == 0)
        collection = benchfixtures::unbrokenNotes();
    else {
        std::fprintf(stderr, "usage: seed_notes korean|ascii|unbroken\n");
        return 2;
    }
    const auto backend =
        std::make_shared<storage::JsonFilePreferences>(storage::JsonFilePreferences::currentUserFilePath());
    storage::Preferences::installBackend(backend);
    storage::PreferencesNoteStore store;
    const auto saved = testsupport::start(store.save(collection));
    if (!testsupport::waitFor(saved) || saved->error) {
        std::fprintf(stderr, "seed_notes: could not store the notes in %s (%s)\n",
                     qPrintable(backend->filePath()), qPrintable(testsupport::describe(saved->error)));
        return 1;
    }
    std::printf("%s: %lld notes\n", qPrintable(backend->filePath()), qlonglong(collection.size()));
    return 0;
}
