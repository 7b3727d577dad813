/*
 * Turns a key event into an edit or cursor action by scanning one constant table from top to
 * bottom, the first match winning. Each row pairs a platform standard key, or a raw key code, with
 * an action and two flags, so a plain move and its selecting twin share one action. DocumentView
 * asks the table first, and only when no row fits does it ask whether the event types text. No
 * state is kept between calls.
 */
#include "document_keys.h"

#include <QKeyEvent>

#include <algorithm>
#include <array>

namespace ui {

namespace {

using K = QKeySequence;
using A = KeyAction;

// In the order the keys are tried: a platform that gives one key combination two standard keys
// gets the first of them.
constexpr std::array keys{
    DocumentKey{K::SelectAll, 0, A::SelectAll, false, true},
    DocumentKey{K::Copy, 0, A::Copy, false, true},
    DocumentKey{K::MoveToNextChar, 0, A::MoveToNextChar, false, true},
    DocumentKey{K::SelectNextChar, 0, A::MoveToNextChar, true, true},
    DocumentKey{K::MoveToPreviousChar, 0, A::MoveToPreviousChar, false, true},
    DocumentKey{K::SelectPreviousChar, 0, A::MoveToPreviousChar, true, true},
    DocumentKey{K::MoveToNextWord, 0, A::MoveToNextWord, false, true},
    DocumentKey{K::SelectNextWord, 0, A::MoveToNextWord, true, true},
    DocumentKey{K::MoveToPreviousWord, 0, A::MoveToPreviousWord, false, true},
    DocumentKey{K::SelectPreviousWord, 0, A::MoveToPreviousWord, true, true},
    DocumentKey{K::MoveToNextLine, 0, A::MoveToNextLine, false, true},
    DocumentKey{K::SelectNextLine, 0, A::MoveToNextLine, true, true},
    DocumentKey{K::MoveToPreviousLine, 0, A::MoveToPreviousLine, false, true},
    DocumentKey{K::SelectPreviousLine, 0, A::MoveToPreviousLine, true, true},
    DocumentKey{K::MoveToNextPage, 0, A::MoveToNextPage, false, true},
    DocumentKey{K::SelectNextPage, 0, A::MoveToNextPage, true, true},
    DocumentKey{K::MoveToPreviousPage, 0, A::MoveToPreviousPage, false, true},
    DocumentKey{K::SelectPreviousPage, 0, A::MoveToPreviousPage, true, true},
    DocumentKey{K::MoveToStartOfLine, 0, A::MoveToStartOfLine, false, true},
    DocumentKey{K::SelectStartOfLine, 0, A::MoveToStartOfLine, true, true},
    DocumentKey{K::MoveToEndOfLine, 0, A::MoveToEndOfLine, false, true},
    DocumentKey{K::SelectEndOfLine, 0, A::MoveToEndOfLine, true, true},
    DocumentKey{K::MoveToStartOfDocument, 0, A::MoveToStartOfDocument, false, true},
    DocumentKey{K::SelectStartOfDocument, 0, A::MoveToStartOfDocument, true, true},
    DocumentKey{K::MoveToEndOfDocument, 0, A::MoveToEndOfDocument, false, true},
    DocumentKey{K::SelectEndOfDocument, 0, A::MoveToEndOfDocument, true, true},
    // Shift+Backspace takes back a character too, as in the toolkit's text items, whatever the
    // platform's standard Backspace says.
    DocumentKey{K::UnknownKey, Qt::Key_Backspace, A::Backspace},
    // Shift+Enter breaks the line too; the text keeps one kind of line break.
    DocumentKey{K::InsertParagraphSeparator, 0, A::BreakLine},
    DocumentKey{K::InsertLineSeparator, 0, A::BreakLine},
    DocumentKey{K::Undo, 0, A::Undo},
    DocumentKey{K::Redo, 0, A::Redo},
    DocumentKey{K::Cut, 0, A::Cut},
    DocumentKey{K::Paste, 0, A::Paste},
    DocumentKey{K::Delete, 0, A::Delete},
    DocumentKey{K::DeleteEndOfWord, 0, A::DeleteEndOfWord},
    DocumentKey{K::DeleteStartOfWord, 0, A::DeleteStartOfWord},
    DocumentKey{K::DeleteEndOfLine, 0, A::DeleteEndOfLine},
};

// Typed text worth inserting: no control characters (Tab and Enter are handled as keys).
bool isPrintable(const QString &text) {
    // A bare Shift press carries no text; without this test none_of would be true for the empty
    // string and the press would count as typing.
    if (text.isEmpty()) return false;
    // One control character rejects the whole text. Surrogate halves are in another category, so
    // an emoji made of two of them passes.
    return std::none_of(text.begin(), text.end(),
                        [](QChar c) { return c.category() == QChar::Other_Control; });
}

bool matches(const DocumentKey &entry, const QKeyEvent *event) {
    if (entry.standard != K::UnknownKey) return event->matches(entry.standard);
    // Shift is masked out before the test, so Shift+Backspace matches but Ctrl+Backspace does not
    // and goes on to the later rows, such as DeleteStartOfWord.
    return event->key() == entry.key && !(event->modifiers() & ~Qt::ShiftModifier);
}

} // namespace

std::span<const DocumentKey> documentKeys() {
    return keys;
}

const DocumentKey *documentKeyFor(const QKeyEvent *event, bool readOnly) {
    for (const DocumentKey &entry : keys) {
        // For a read-only text, editing rows are skipped rather than ending the search. Cut then
        // yields nullptr and the view leaves the event unhandled.
        if ((entry.readOnly || !readOnly) && matches(entry, event)) return &entry;
    }
    return nullptr;
}

bool typesText(const QKeyEvent *event) {
    // Keypad is dropped along with Shift, so a keypad digit still types. Ctrl+B keeps its Control
    // bit and fails below.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    return (modifiers == Qt::NoModifier || modifiers == Qt::GroupSwitchModifier) &&
           isPrintable(event->text());
}

// Callers use this to restore the goal x that moving the cursor resets to -1. Selecting moves
// count too, since they share these actions.
bool movesAlongLines(KeyAction action) {
    return action == A::MoveToNextLine || action == A::MoveToPreviousLine || action == A::MoveToNextPage ||
           action == A::MoveToPreviousPage;
}

} // namespace ui
