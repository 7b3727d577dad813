#pragma once

#include "layout_cache.h"
#include "text_chunking.h"

#include <QDeadlineTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QRectF>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace ui {

// The layout of a long plain text, kept in chunks of at most a few thousand code units so that
// every step costs what the chunks on screen cost, not what the whole text costs. A chunk ends
// after a line break where it can; a paragraph longer than a chunk is split, preferably after a
// break opportunity close to the chunk's end and otherwise between two user-perceived characters.
// Chunks are laid out (with QTextLayout) only when asked for; the others have an estimated height
// from the width of their characters, which becomes exact once they are laid out. Line breaks are
// "\n", "\r\n", "\r", U+2028 and U+2029.
//
// A split paragraph wraps as one: the last visual line of a chunk that the split cuts off is shown
// by the next chunk, whose layout starts at that line's start (reading a few characters before it
// for the line breaking rules) and so goes on wrapping where the paragraph's layout would. A
// chunk's layout then depends on the chunk before it. Where each chunk's last line starts is kept
// after its layout is dropped, and an edit finds it again only where it moved; a jump far into a
// long paragraph that was never laid out places the chunks there provisionally and settles them
// later (see place() and settle()). A chunk whose layout is a single line hands nothing on (its
// split starts a new line, as before), so that no layout ever grows past two chunks.
//
// Positions are code-unit offsets into the text. The position between the "\r" and the "\n" of a
// "\r\n" is never a cursor position.
//
// What it is built from: where chunks begin and end (text_chunking.h, pure functions on the text), how one
// chunk is laid out (chunk_layout.h), and the cursor moves and hit-testing over the laid-out
// chunks (text_navigation.cpp, reading lines with layout_lines.h), which layouts are kept
// (layout_cache.h); this class keeps the chunks and their heights.
class TextChunks {
public:
    // Longest chunk in code units.
    static constexpr qsizetype maximumChunk = maximumChunkLength;

    enum class Wrap { Anywhere, WordOrAnywhere };

    TextChunks();

    void setFont(const QFont &font);
    [[nodiscard]] const QFont &font() const { return m_font; }
    void setWidth(qreal width);
    [[nodiscard]] qreal width() const { return m_width; }
    void setWrap(Wrap wrap);

    [[nodiscard]] const QString &text() const { return m_text; }
    // Replaces the whole text.
    void setText(const QString &text);
    // The text after an edit that replaced `removed` code units at `start` with `inserted` ones;
    // `text` is the new whole text. Only the chunks around the edit are made again.
    void edit(const QString &text, qsizetype start, qsizetype removed, qsizetype inserted);

    // Pre-edit text of an input method, shown at `position` (a position of the text) with its
    // own cursor `cursor` (an offset into the pre-edit text).
    void setPreedit(qsizetype position, const QString &preedit,
                    const QList<QTextLayout::FormatRange> &formats = {});
    // The offset into the pre-edit text at `point` (content coordinates), or -1 when the point is
    // not on the pre-edit.
    [[nodiscard]] int preeditOffsetAt(QPointF point);

    [[nodiscard]] qreal contentHeight() const;
    [[nodiscard]] qreal lineSpacing() const { return m_lineSpacing; }
    [[nodiscard]] int chunkCount() const { return int(m_chunks.size()); }
    // The chunk at content height `y` and how far into it `y` lies, and the top of a chunk: a view
    // keeps its place by them while chunks above it turn from estimated to exact heights.
    [[nodiscard]] std::pair<int, qreal> anchor(qreal y) const;
    [[nodiscard]] qreal chunkTop(int index) const;
    // Lays out every chunk that meets [top, bottom); returns true if that changed any height.
    bool layOut(qreal top, qreal bottom);
    // Some chunks of a long paragraph are placed provisionally (a view jumped far into it); settle()
    // places the chunks before them until `deadline`, and returns true if a chunk that was laid out
    // now starts elsewhere (the view lays out and draws again).
    [[nodiscard]] bool settling() const;
    bool settle(const QDeadlineTimer &deadline);

    // The rectangle of the cursor at `position`, in content coordinates (laid out on demand). With
    // a pre-edit at `position`, `preeditCursor` moves it into the pre-edit text.
    [[nodiscard]] QRectF cursorRect(qsizetype position, int preeditCursor = 0);
    // The position nearest to `point`, in content coordinates.
    [[nodiscard]] qsizetype positionAt(QPointF point);

    // Cursor moves.
    [[nodiscard]] qsizetype nextPosition(qsizetype position, bool word);
    [[nodiscard]] qsizetype previousPosition(qsizetype position, bool word);
    [[nodiscard]] qsizetype lineStart(qsizetype position);
    [[nodiscard]] qsizetype lineEnd(qsizetype position);
    // The position on the visual line above (`lines` < 0) or below at horizontal offset `x`; -1
    // when there is no such line.
    [[nodiscard]] qsizetype positionOnLine(qsizetype position, int lines, qreal x);
    // The word around `position`: [first, second).
    [[nodiscard]] std::pair<qsizetype, qsizetype> wordAt(qsizetype position);
    // The paragraph around `position` with the line break that ends it: [first, second).
    [[nodiscard]] std::pair<qsizetype, qsizetype> paragraphAt(qsizetype position) const;
    // The visual line that holds `position`, with the line break that ends it: [first, second).
    [[nodiscard]] std::pair<qsizetype, qsizetype> lineRange(qsizetype position);
    // A valid cursor position at or next to `position` (never inside "\r\n" or a surrogate pair).
    [[nodiscard]] qsizetype snap(qsizetype position, bool forward) const;

    // Draws the chunks that meet `area` (content coordinates) with `painter` translated so that
    // content coordinates are painted; the selection [selectionStart, selectionEnd) is drawn with
    // `selection` as its background and `selectedText` as its pen.
    void draw(QPainter *painter, const QRectF &area, qsizetype selectionStart, qsizetype selectionEnd,
              const QColor &text, const QColor &selection, const QColor &selectedText);

private:
    // How many characters before a chunk that goes on with a paragraph its layout reads.
    static constexpr qsizetype lineBreakContext = 32;
    // How many chunks placing one may lay out before it places it provisionally.
    static constexpr int placingLayouts = 1;
    // Lines at the end of the chunk before that a provisional placement lays out (see place()).
    static constexpr int placingRunwayLines = 8;

    struct Chunk {
        qsizetype start = 0;
        qsizetype end = 0;
        // Code units of the line break that ends the chunk (0, 1 or 2).
        int breakLength = 0;
        // Where its layout starts: the start of the chunk, or where it continues a split paragraph
        // the start of the last line of the chunk before (see handOver).
        qsizetype shownFrom = 0;
        // For a chunk that a split ends: the start of its last visual line, shown by the next chunk
        // instead; the chunk's end where it hands nothing on; -1 while not known for shownFrom.
        qsizetype handOver = -1;
        // handOver as the chunk's last layout without a pre-edit found it, -1 while not known for
        // shownFrom. A pre-edit that comes and goes changes nothing else about the chunk, so this
        // outlives the layouts the pre-edit makes (see shownChunkOf()).
        qsizetype handOverAlone = -1;
        // shownFrom is the handOver of the chunk before (always so where a paragraph starts).
        bool placed = false;
        // shownFrom follows from a guess a few chunks before (see place()).
        bool provisional = false;
        // Code units before shownFrom in the layout, on a first line that is not shown.
        int context = 0;
        qreal height = 0;
        bool exact = false;
        quint64 lastUse = 0;
        std::unique_ptr<QTextLayout> layout;
    };

    [[nodiscard]] Chunk chunkFrom(qsizetype start) const;
    void appendFinalLine(std::vector<Chunk> &out) const;
    [[nodiscard]] qreal estimate(qsizetype start, qsizetype end) const;
    void reestimate();
    [[nodiscard]] int chunkOf(qsizetype position) const;
    // The chunk whose layout shows `position` (the next one on a line handed on).
    [[nodiscard]] int shownChunkOf(qsizetype position);
    // A split ends the chunk and the paragraph goes on in the next one.
    [[nodiscard]] bool continues(int index) const {
        const Chunk &chunk = m_chunks[size_t(index)];
        return chunk.breakLength == 0 && chunk.end < m_text.size();
    }
    [[nodiscard]] bool handsOver(int index) const {
        const Chunk &chunk = m_chunks[size_t(index)];
        return chunk.handOver >= 0 && chunk.handOver < contentEnd(chunk);
    }
    // The visual lines the chunk shows: all of its layout's but a line handed on and the line of
    // context, from the layout's line firstShownLine() on.
    [[nodiscard]] int shownLineCount(int index);
    [[nodiscard]] int firstShownLine(int index) const { return m_chunks[size_t(index)].context > 0 ? 1 : 0; }
    // Makes shownFrom right for the chunk, from the chunks before it in its paragraph.
    void place(int index);
    // Moves where the chunk's layout starts; true if it had a layout.
    bool moveShownFrom(int index, qsizetype shownFrom);
    void setProvisional(int index, bool provisional);
    [[nodiscard]] qsizetype handOverOf(int index);
    [[nodiscard]] qsizetype guessedHandOverOf(int index) const;
    // Chunks after `index` in its paragraph are to be placed again.
    void unplaceAfter(int index);
    [[nodiscard]] int chunkAtY(qreal y) const;
    QTextLayout &layoutOf(int index);
    void forget(int index);
    // The chunk's layout and where it hands on its last line are to be made again.
    void invalidate(int index);
    // No pre-edit any more; the chunk that showed it is laid out again.
    void clearPreedit();
    [[nodiscard]] qsizetype keptOnLine(int index, qsizetype position);
    // Where a word move from `position`, shown by chunk `index`, ends (within its paragraph).
    [[nodiscard]] qsizetype wordForward(int index, qsizetype position);
    [[nodiscard]] qsizetype wordBackward(int index, qsizetype position);
    void trimCache();
    void invalidateTops() { m_topsValid = false; }
    void computeTops() const;
    [[nodiscard]] bool holdsPreedit(int index) const {
        return m_preeditPosition >= 0 && m_preeditChunk == index;
    }
    // The paragraph's ends around `position` as far as the layout of chunk `index` holds it.
    [[nodiscard]] qsizetype paragraphStart(int index, qsizetype position) const;
    [[nodiscard]] qsizetype paragraphEnd(int index, qsizetype position) const;
    [[nodiscard]] qsizetype contentEnd(const Chunk &chunk) const { return chunk.end - chunk.breakLength; }
    // The offset of a text position in the chunk's layout text (which holds the pre-edit too).
    [[nodiscard]] int toLayout(int index, qsizetype position) const;
    [[nodiscard]] qsizetype fromLayout(int index, int offset) const;

    QString m_text;
    QFont m_font;
    qreal m_width = 0;
    qreal m_lineSpacing = 0;
    qreal m_narrowAdvance = 0;
    qreal m_wideAdvance = 0;
    Wrap m_wrap = Wrap::WordOrAnywhere;
    std::vector<Chunk> m_chunks;
    mutable std::vector<qreal> m_tops;
    mutable bool m_topsValid = false;
    LayoutCache m_layouts;
    qsizetype m_preeditPosition = -1;
    // The chunk that shows the pre-edit, chosen where it was set.
    int m_preeditChunk = -1;
    QString m_preedit;
    QList<QTextLayout::FormatRange> m_preeditFormats;
};

} // namespace ui
