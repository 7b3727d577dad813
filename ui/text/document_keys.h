#pragma once

#include <QKeySequence>

#include <span>

class QKeyEvent;

namespace ui {

// What a key does in the long-text view.
enum class KeyAction {
    SelectAll,
    Copy,
    MoveToNextChar,
    MoveToPreviousChar,
    MoveToNextWord,
    MoveToPreviousWord,
    MoveToNextLine,
    MoveToPreviousLine,
    MoveToNextPage,
    MoveToPreviousPage,
    MoveToStartOfLine,
    MoveToEndOfLine,
    MoveToStartOfDocument,
    MoveToEndOfDocument,
    Backspace,
    BreakLine,
    Undo,
    Redo,
    Cut,
    Paste,
    Delete,
    DeleteEndOfWord,
    DeleteStartOfWord,
    DeleteEndOfLine,
};

// One key of the view: matched by a standard key of the platform, or, where `standard` is
// QKeySequence::UnknownKey, by `key` with no modifier but Shift. The view asks this one table both
// when a key is pressed and when the window asks whether a key is the text's before its shortcuts
// see it, so that the two cannot disagree.
struct DocumentKey {
    QKeySequence::StandardKey standard = QKeySequence::UnknownKey;
    int key = 0;
    KeyAction action = KeyAction::SelectAll;
    // A move that extends the selection rather than dropping it.
    bool selects = false;
    // Whether the key works on a read-only text too (it changes no text).
    bool readOnly = false;
};

[[nodiscard]] std::span<const DocumentKey> documentKeys();

// The first key of the table that the event matches and that a text, read-only or not, accepts;
// nullptr when there is none.
[[nodiscard]] const DocumentKey *documentKeyFor(const QKeyEvent *event, bool readOnly);

// A key that types its text into an editable text: printable text with no modifier but Shift (or
// a keyboard group), after the keys of the table have had their turn.
[[nodiscard]] bool typesText(const QKeyEvent *event);

// A key that moves the cursor along the lines (Up, Down, Page Up, Page Down): a run of them keeps
// aiming at the same horizontal place.
[[nodiscard]] bool movesAlongLines(KeyAction action);

} // namespace ui
