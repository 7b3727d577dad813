#include "notes_home.h"

#include "notes_home_state.h"

namespace ui {

NotesHome::NotesHome(std::shared_ptr<storage::NoteStore> store, std::shared_ptr<TextClipboard> clipboard,
                     QObject *parent)
    : QObject(parent)
    , _store(std::move(store))
    , _clipboard(std::move(clipboard))
    , _state(new NotesHomeState(this)) {
}

} // namespace ui
