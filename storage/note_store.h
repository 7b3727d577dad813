#pragma once

#include "notes/note.h"

#include <QCoro/QCoroTask>

namespace storage {

// Where the home screen keeps the whole collection. Both operations complete on the calling (UI)
// thread; a NoteValidationException from the notes layer reaches the caller unchanged, every other
// failure is a StorageError.
class NoteStore {
public:
    virtual ~NoteStore() = default;

    [[nodiscard]] virtual QCoro::Task<notes::NoteList> load() = 0;
    [[nodiscard]] virtual QCoro::Task<> save(notes::NoteList notes) = 0;

protected:
    NoteStore() = default;
    NoteStore(const NoteStore &) = default;
    NoteStore &operator=(const NoteStore &) = default;
};

} // namespace storage
