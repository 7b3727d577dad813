#pragma once

#include "note_store.h"

namespace storage {

// The one entry that holds the whole collection; "schema1" matches the document's schemaVersion 1.
inline constexpr auto notesPreferenceKey = u"quillmere.schema1";

inline constexpr auto saveRefusedMessage = u"메모 저장에 실패했습니다.";

// Keeps the collection as one notes document in the shared preferences. Holds no state: every call
// goes to Preferences::shared().
class PreferencesNoteStore final : public NoteStore {
public:
    // Reloads the preferences first, so that it returns what the system holds now, not a value the
    // system refused. No entry means no notes; any other text goes to the document reader, whose
    // NoteValidationException passes unchanged and leaves the entry untouched.
    [[nodiscard]] QCoro::Task<notes::NoteList> load() override;

    // Encodes the collection before anything else (on the storage worker), so that a collection the
    // notes layer refuses changes neither the system store nor the in-process copy. A write the
    // system declines fails with StorageError(saveRefusedMessage).
    [[nodiscard]] QCoro::Task<> save(notes::NoteList notes) override;
};

} // namespace storage
