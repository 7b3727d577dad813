#include "edit_history.h"

#include "line_breaks.h"

#include <iterator>

namespace ui {

void EditHistory::clear() {
    m_edits.clear();
    m_replaced = {};
    m_lastInserted = 0;
    m_done = 0;
    m_mergeOpen = false;
}

std::size_t EditHistory::record(const EditStep &step, EditMerge joins) {
    if (m_openEdit >= 0 && m_openEdit < qsizetype(m_edits.size())) {
        absorbCommittedBefore(step);
        const auto edit = std::size_t(m_openEdit);
        if (takesBackLastInsertion(step)) {
            // What the limit refuses whole (a letter typed into a full field, a paste that does
            // not fit at all) leaves no trace: the edit is as it was before, and an edit that
            // held nothing else goes, so that Undo takes back what the user sees.
            EditStep &last = m_edits[edit].steps.back();
            last.inserted.chop(step.removed.size());
            m_lastInserted = 0;
            if (last.removed.isEmpty() && last.inserted.isEmpty()) m_edits[edit].steps.pop_back();
            if (!m_edits[edit].steps.empty()) return edit;
            dropNewest();
            return gone;
        }
        Edit &open = m_edits[edit];
        open.steps.push_back(step);
        open.continues = EditMerge::None;
        m_lastInserted = 0;
        return edit;
    }
    // What could be redone goes now, unless the new edit goes again (dropNewest).
    std::vector<Edit> redoable(std::make_move_iterator(m_edits.begin() + qsizetype(m_done)),
                               std::make_move_iterator(m_edits.end()));
    m_edits.resize(m_done);
    if (merges(step, joins)) {
        m_lastInserted = step.inserted.size();
    } else {
        // A step of its own (a paste, a commit, typing over a selection) may still be continued
        // by typing that goes on where it ended, as in a text document.
        // What ends a paragraph is continued by nothing, as a typed line break is not (a line
        // separator stays inside its paragraph, and typing after it goes on as in a text document).
        const bool endsParagraph = !step.inserted.isEmpty() && ui::endsParagraph(step.inserted.back());
        EditMerge continued = joins;
        if (continued == EditMerge::None && !step.inserted.isEmpty() && !endsParagraph)
            continued = EditMerge::Insertion;
        m_replaced = Replaced{std::move(redoable), std::nullopt, m_mergeOpen};
        m_edits.push_back(Edit{{step}, continued, 0});
        if (m_edits.size() > m_limit) {
            m_replaced.oldest = std::move(m_edits.front());
            m_edits.erase(m_edits.begin());
        }
        m_lastInserted = step.inserted.size();
    }
    m_done = m_edits.size();
    m_mergeOpen = true;
    return m_done - 1;
}

bool EditHistory::takesBackLastInsertion(const EditStep &step) const {
    // Only the newest edit, and only a removal of exactly what was last inserted at its end.
    if (m_lastInserted == 0 || !step.inserted.isEmpty() || step.removed.size() != m_lastInserted ||
        m_openEdit != qsizetype(m_edits.size()) - 1 || m_done != m_edits.size())
        return false;
    const EditStep &last = m_edits.back().steps.back();
    return last.start + last.inserted.size() == step.start + step.removed.size() &&
           last.inserted.endsWith(step.removed);
}

void EditHistory::absorbCommittedBefore(const EditStep &step) {
    // A composition that ran past the limit is cut when it ends, together with the syllables it
    // committed while it went on, each an edit of its own. Those edits join the newest, so that
    // the cut takes them all back and Undo cannot bring back a syllable that does not fit.
    while (m_lastInserted > 0 && step.inserted.isEmpty() && m_edits.size() >= 2 &&
           m_openEdit == qsizetype(m_edits.size()) - 1 && m_done == m_edits.size()) {
        Edit &newest = m_edits.back();
        Edit &previous = m_edits[m_edits.size() - 2];
        if (newest.steps.size() != 1 || previous.steps.empty()) return;
        const EditStep &last = newest.steps.back();
        EditStep &before = previous.steps.back();
        const bool cutReachesBefore = last.removed.isEmpty() && last.inserted.size() == m_lastInserted &&
                                      step.removed.size() > last.inserted.size() &&
                                      last.start + last.inserted.size() == step.start + step.removed.size();
        if (!cutReachesBefore || !before.removed.isEmpty() ||
            before.start + before.inserted.size() != last.start)
            return;
        before.inserted += last.inserted;
        m_lastInserted = before.inserted.size();
        previous.cursorAfter = newest.cursorAfter;
        m_edits.pop_back();
        m_done = m_edits.size();
        --m_openEdit;
        // What recording the joined edit dropped is lost with it: the newest edit replaced nothing.
        m_replaced = Replaced{{}, std::nullopt, false};
    }
}

void EditHistory::dropNewest() {
    m_edits.pop_back();
    if (m_replaced.oldest) m_edits.insert(m_edits.begin(), std::move(*m_replaced.oldest));
    m_done = m_edits.size();
    std::move(m_replaced.redoable.begin(), m_replaced.redoable.end(), std::back_inserter(m_edits));
    m_mergeOpen = m_replaced.mergeOpen;
    m_replaced = {};
    // Nothing more belongs to an edit that is gone.
    m_openEdit = -1;
}

bool EditHistory::merges(const EditStep &step, EditMerge joins) {
    if (m_edits.empty() || !m_mergeOpen || joins == EditMerge::None || m_edits.back().continues != joins)
        return false;
    EditStep &previous = m_edits.back().steps.back();
    if (joins == EditMerge::Insertion) {
        if (previous.start + previous.inserted.size() != step.start) return false;
        previous.inserted += step.inserted;
        return true;
    }
    if (!previous.inserted.isEmpty()) return false;
    if (step.start == previous.start) {
        // Delete, again at the same place.
        previous.removed += step.removed;
        return true;
    }
    if (step.start + step.removed.size() == previous.start) {
        // Backspace, again just before.
        previous.start = step.start;
        previous.removed.prepend(step.removed);
        return true;
    }
    return false;
}

void EditHistory::setCursorAfter(std::size_t edit, qsizetype cursor) {
    if (edit == gone) return;
    m_edits[edit].cursorAfter = cursor;
}

void EditHistory::endContinuation() {
    if (m_done > 0 && m_openEdit < 0) m_edits[m_done - 1].continues = EditMerge::None;
}

Edit EditHistory::undo() {
    m_mergeOpen = false;
    m_lastInserted = 0;
    return m_edits[--m_done];
}

Edit EditHistory::redo() {
    // Typing that goes on where the newest edit, redone, ended joins it again, as in a text
    // document; an edit redone with more left to redo takes nothing in.
    ++m_done;
    m_lastInserted = 0;
    m_mergeOpen = m_done == m_edits.size();
    return m_edits[m_done - 1];
}

} // namespace ui
