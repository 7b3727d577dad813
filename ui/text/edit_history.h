#pragma once

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace ui {

// One replacement of the text: `removed` at `start` became `inserted`.
struct EditStep {
    qsizetype start = 0;
    QString removed;
    QString inserted;

    // The step that takes this one back.
    [[nodiscard]] EditStep reversed() const { return {start, inserted, removed}; }
};

// Undo steps are merged as a text document merges its commands: plain typing that goes on where
// the step before ended, or a Delete or Backspace next to the removal before.
enum class EditMerge { None, Insertion, Removal };

// What one undo takes back: an edit and the cuts made in answer to it.
struct Edit {
    std::vector<EditStep> steps;
    // What the next edit may add to this one.
    EditMerge continues = EditMerge::None;
    qsizetype cursorAfter = 0;
};

// The undo history of a text, as a text document keeps it: the last `limit` edits, each made of
// the steps that one undo takes back. It records what it is told and knows nothing of the text
// itself; the text's owner applies the steps.
//
// While listeners hear of an edit, what they change (a limit cutting a paste, or a composition
// that ran past it) belongs to that edit: the open edit (see OpenEdit), to which record() adds
// steps instead of starting a new edit.
class EditHistory {
public:
    static constexpr std::size_t defaultLimit = 100;

    explicit EditHistory(std::size_t limit = defaultLimit)
        : m_limit(limit) {}

    // Forgets every edit, as a new text does.
    void clear();

    [[nodiscard]] bool canUndo() const { return m_done > 0; }
    [[nodiscard]] bool canRedo() const { return m_done < m_edits.size(); }
    [[nodiscard]] std::size_t size() const { return m_edits.size(); }
    [[nodiscard]] const Edit &at(std::size_t index) const { return m_edits.at(index); }

    // Records a step about to be applied: into the open edit if there is one, else merged into the
    // newest edit when `joins` says how and the newest edit allows it, else as a new edit (which
    // drops what could have been redone). Returns the index of the edit it went into.
    //
    // A step of the open edit that removes exactly what the newest edit last inserted (the limit
    // refusing a letter or a paste whole) takes that insertion back out of the edit instead; an
    // edit left with nothing goes, and the history is as it was before it (redo included): the
    // answer is then `gone`, which opens no edit (OpenEdit) and takes no cursor.
    static constexpr std::size_t gone = std::size_t(-1);
    std::size_t record(const EditStep &step, EditMerge joins = EditMerge::None);
    // Where the cursor stood once the edit was applied, for redo.
    void setCursorAfter(std::size_t edit, qsizetype cursor);
    // The newest edit takes nothing more in: after an undo or a composition, a text document
    // starts a new step (after a redo too, unless the redone edit is the newest: see redo()).
    void closeMerge() { m_mergeOpen = false; }
    // The newest edit may still take in the next one, but no typing continues it (a line break).
    void endContinuation();

    // The edit to take back, its steps in the order they were applied; the text's owner applies
    // them reversed, last first. Only when canUndo().
    [[nodiscard]] Edit undo();
    // The edit to apply again. Only when canRedo().
    [[nodiscard]] Edit redo();

    // The edit that what listeners change belongs to; -1 when none.
    [[nodiscard]] qsizetype openEdit() const { return m_openEdit; }
    // The index of the newest edit not undone; -1 when none.
    [[nodiscard]] qsizetype lastDone() const { return qsizetype(m_done) - 1; }
    void setOpenEdit(qsizetype edit) { m_openEdit = edit; }

    // Opens an edit (or, with -1, none) for as long as it lives, and then restores the one before:
    // listeners hear of an edit inside it.
    class OpenEdit {
    public:
        OpenEdit(EditHistory &history, qsizetype edit)
            : m_history(history)
            , m_outer(history.m_openEdit) {
            history.m_openEdit = edit;
        }
        ~OpenEdit() { m_history.m_openEdit = m_outer; }
        OpenEdit(const OpenEdit &) = delete;
        OpenEdit &operator=(const OpenEdit &) = delete;

    private:
        EditHistory &m_history;
        qsizetype m_outer;
    };

private:
    [[nodiscard]] bool merges(const EditStep &step, EditMerge joins);
    [[nodiscard]] bool takesBackLastInsertion(const EditStep &step) const;
    void absorbCommittedBefore(const EditStep &step);
    void dropNewest();

    // What recording the newest edit as a new one dropped, to restore if that edit goes.
    struct Replaced {
        std::vector<Edit> redoable;
        std::optional<Edit> oldest;
        bool mergeOpen = false;
    };

    std::size_t m_limit;
    std::vector<Edit> m_edits;
    std::size_t m_done = 0;
    // Whether the newest edit may take in the next one.
    bool m_mergeOpen = false;
    qsizetype m_openEdit = -1;
    Replaced m_replaced;
    // Code units the last record() inserted at the end of the newest edit's last step.
    qsizetype m_lastInserted = 0;
};

} // namespace ui
