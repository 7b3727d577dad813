#pragma once

#include "storage/note_store.h"

#include <QObject>

#include <memory>

namespace ui {

class NotesHomeState;
class TextClipboard;

// The home screen: the store it was created with, and the state object that every view of the
// screen reads. The state reaches the store through this object at each load and each write.
class NotesHome : public QObject {
    Q_OBJECT

public:
    NotesHome(std::shared_ptr<storage::NoteStore> store, std::shared_ptr<TextClipboard> clipboard,
              QObject *parent = nullptr);

    [[nodiscard]] std::shared_ptr<storage::NoteStore> store() const { return m_store; }
    [[nodiscard]] std::shared_ptr<TextClipboard> clipboard() const { return m_clipboard; }
    [[nodiscard]] NotesHomeState *state() const { return m_state; }

private:
    const std::shared_ptr<storage::NoteStore> m_store;
    const std::shared_ptr<TextClipboard> m_clipboard;
    NotesHomeState *m_state;
};

} // namespace ui
