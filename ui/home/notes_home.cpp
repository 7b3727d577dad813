/*
 * Shares ownership of the store and clipboard, and creates the state as its child, deleted along
 * with it.
 */
#include "notes_home.h"

#include "notes_home_state.h"

namespace ui {

NotesHome::NotesHome(std::shared_ptr<storage::NoteStore> store, std::shared_ptr<TextClipboard> clipboard,
                     QObject *parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_clipboard(std::move(clipboard))
    , m_state(new NotesHomeState(this)) {
}

} // namespace ui
