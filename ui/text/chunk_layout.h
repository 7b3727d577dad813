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
};

// Lays out the text of one chunk (without the line break that ends it), with an input method's
// pre-edit `preedit` shown at offset `preeditAt` of it when `preeditAt` >= 0. In the layout every
// line break is a line separator and the "\r" of a "\r\n" a zero-width space, so that offsets in
// the layout are offsets in the text (past the pre-edit). A paragraph whose first strong character
// reads from right to left is aligned to the right, as a text document aligns it, except in a
// chunk that shows a pre-edit.
[[nodiscard]] ChunkLayout layOutChunk(QStringView text, const ChunkLayoutStyle &style, int preeditAt = -1,
                                      const QString &preedit = QString());

} // namespace ui
