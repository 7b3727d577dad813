#include "edit_history.h"

#include "line_breaks.h"

namespace ui {

void EditHistory::clear() {
    m_edits.clear();
    m_done = 0;
    m_mergeOpen = false;
}

std::size_t EditHistory::record(const EditStep &step, EditMerge joins) {
    if (m_openEdit >= 0 && m_openEdit < qsizetype(m_edits.size())) {
        Edit &open = m_edits[std::size_t(m_openEdit)];
        open.steps.push_back(step);
        open.continues = EditMerge::None;
        return std::size_t(m_openEdit);
    }
    m_edits.resize(m_done);
    if (!merges(step, joins)) {
        // A step of its own (a paste, a commit, typing over a selection) may still be continued
        // by typing that goes on where it ended, as in a text document.
        // What ends a paragraph is continued by nothing, as a typed line break is not (a line
        // separator stays inside its paragraph, and typing after it goes on as in a text document).
        const bool endsParagraph = !step.inserted.isEmpty() && isLineBreak(step.inserted.back()) &&
                                   step.inserted.back() != QChar::LineSeparator;
        EditMerge continued = joins;
        if (continued == EditMerge::None && !step.inserted.isEmpty() && !endsParagraph)
            continued = EditMerge::Insertion;
        m_edits.push_back(Edit{{step}, continued, 0});
        if (m_edits.size() > m_limit) m_edits.erase(m_edits.begin());
    }
    m_done = m_edits.size();
    m_mergeOpen = true;
    return m_done - 1;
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
    m_edits[edit].cursorAfter = cursor;
}

void EditHistory::endContinuation() {
    if (m_done > 0 && m_openEdit < 0) m_edits[m_done - 1].continues = EditMerge::None;
}

Edit EditHistory::undo() {
    m_mergeOpen = false;
    return m_edits[--m_done];
}

Edit EditHistory::redo() {
    // Typing that goes on where the newest edit, redone, ended joins it again, as in a text
    // document; an edit redone with more left to redo takes nothing in.
    ++m_done;
    m_mergeOpen = m_done == m_edits.size();
    return m_edits[m_done - 1];
}

} // namespace ui
