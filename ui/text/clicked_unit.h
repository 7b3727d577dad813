#pragma once

#include <QtGlobal>

#include <optional>
#include <utility>

namespace ui {

class TextChunks;

// The word of a double-click or the paragraph of a triple-click, which a drag or a Shift+click
// that follows extends by whole words or paragraphs, as the toolkit's text items do.
class ClickedUnit {
public:
    using Range = std::pair<qsizetype, qsizetype>;

    void clear() { m_word = m_paragraph = {-1, -1}; }
    void setWord(Range word) {
        m_word = word;
        m_paragraph = {-1, -1};
    }
    void setParagraph(Range paragraph) {
        m_paragraph = paragraph;
        m_word = {-1, -1};
    }
    [[nodiscard]] bool isSet() const { return m_word.first >= 0 || m_paragraph.first >= 0; }

    // The selection, as (anchor, cursor), that extending to `position` at horizontal place `x`
    // makes: the clicked unit while the position is inside it, else the clicked unit and every
    // unit up to the one under the position. Past the clicked word the selection grows only while
    // the pointer is over a word's text: between words (or past a paragraph's end) it stays as it
    // was, and the answer is nullopt. Only while isSet().
    [[nodiscard]] std::optional<Range> extendedTo(TextChunks &chunks, qsizetype position, qreal x) const;

private:
    Range m_word{-1, -1};
    Range m_paragraph{-1, -1};
};

} // namespace ui
