#pragma once

#include <QFont>
#include <QString>
#include <QStringView>
#include <QTextLayout>

#include <memory>

namespace ui {

// How the chunks of a text are laid out: the same for every chunk of it.
struct ChunkLayoutStyle {
    QFont font;
    // The width lines wrap at; 0 before the view has one, when lines are not wrapped.
    qreal width = 0;
    bool wrapAnywhere = false;
    // The least height of a line: the font's line spacing, rounded up.
    qreal lineSpacing = 0;
};

struct ChunkLayout {
    std::unique_ptr<QTextLayout> layout;
    // The chunk's exact height: its lines, at least one.
    qreal height = 0;
    // The first line holds the characters given as context, and nothing else (see layOutChunk).
    bool context = false;
};

// Lays out the text of one chunk (without the line break that ends it), with an input method's
// pre-edit `preedit` shown at offset `preeditAt` of it when `preeditAt` >= 0. In the layout every
// line break is a line separator and the "\r" of a "\r\n" a zero-width space, so that offsets in
// the layout are offsets in the text (past the pre-edit). A paragraph whose first strong character
// reads from right to left is aligned to the right, as a text document aligns it, except in a
// chunk that shows a pre-edit.
//
// The first `context` code units of `text` are the characters before a place where a paragraph
// goes on: Unicode's line breaking rules look back past a line's start (around digits and
// quotation marks), so a layout that starts there breaks its lines as the paragraph does only with
// them in front. They get a line of their own, placed above the others, which is neither drawn nor
// counted in the height; where that line cannot end exactly after them, the layout has no context
// (ChunkLayout::context is false) and is made without it.
[[nodiscard]] ChunkLayout layOutChunk(QStringView text, const ChunkLayoutStyle &style, int preeditAt = -1,
                                      const QString &preedit = QString(), int context = 0);

} // namespace ui
