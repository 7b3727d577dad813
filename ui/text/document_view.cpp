#include "document_view.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyleHints>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Undo keeps this many edits.
constexpr size_t historyLength = 100;
// Text around the cursor that an input method may read, each way.
constexpr qsizetype surroundingReach = 256;
// Laid out above and below the view, so that a small scroll finds its lines ready.
constexpr qreal layoutMargin = 200;

bool isLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// Typed text worth inserting: no control characters (Tab and Enter are handled as keys).
bool isPrintable(const QString &text) {
    if (text.isEmpty()) return false;
    return std::none_of(text.begin(), text.end(),
                        [](QChar c) { return c.category() == QChar::Other_Control; });
}

// A key that types its text: printable text with no modifier but Shift (or a keyboard group).
bool isTyping(const QKeyEvent *event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    return (modifiers == Qt::NoModifier || modifiers == Qt::GroupSwitchModifier) &&
           isPrintable(event->text());
}

} // namespace

DocumentView::DocumentView(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    setFlag(ItemAcceptsInputMethod, true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setCursor(Qt::IBeamCursor);
    setOpaquePainting(false);
    setAntialiasing(true);
    m_chunks.setWrap(TextChunks::Wrap::WordOrAnywhere);
    m_contentHeight = m_chunks.contentHeight();
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &DocumentView::canPasteChanged);
    connect(this, &QQuickItem::enabledChanged, this, &DocumentView::cursorRectangleChanged);
}

void DocumentView::setText(const QString &text) {
    if (text == m_text) return;
    m_text = text;
    m_chunks.setText(text);
    m_preedit.clear();
    m_cursor = m_anchor = 0;
    m_goalX = -1;
    m_history.clear();
    m_done = 0;
    m_contentY = 0;
    relayout();
    emit textChanged();
    emit historyChanged();
    emit cursorPositionChanged();
    emit selectionChanged();
    emit contentYChanged();
    emit cursorRectangleChanged();
}

void DocumentView::setReadOnly(bool readOnly) {
    if (m_readOnly == readOnly) return;
    m_readOnly = readOnly;
    setFlag(ItemAcceptsInputMethod, !readOnly);
    updateInputMethod(Qt::ImEnabled | Qt::ImReadOnly);
    emit readOnlyChanged();
    emit cursorRectangleChanged();
}

void DocumentView::setWrapAnywhere(bool anywhere) {
    if (m_wrapAnywhere == anywhere) return;
    m_wrapAnywhere = anywhere;
    m_chunks.setWrap(anywhere ? TextChunks::Wrap::Anywhere : TextChunks::Wrap::WordOrAnywhere);
    relayout();
    emit lookChanged();
}

void DocumentView::setFont(const QFont &font) {
    if (font == m_chunks.font()) return;
    m_chunks.setFont(font);
    relayout();
    emit lookChanged();
}

void DocumentView::setColor(const QColor &color) {
    if (color == m_color) return;
    m_color = color;
    update();
    emit lookChanged();
}

void DocumentView::setSelectionColor(const QColor &color) {
    if (color == m_selectionColor) return;
    m_selectionColor = color;
    update();
    emit lookChanged();
}

void DocumentView::setSelectedTextColor(const QColor &color) {
    if (color == m_selectedTextColor) return;
    m_selectedTextColor = color;
    update();
    emit lookChanged();
}

void DocumentView::setCursorPosition(int position) {
    moveCursor(m_chunks.snap(position, false), false);
}

QString DocumentView::selectedText() const {
    return m_text.mid(selectionStart(), selectionEnd() - selectionStart());
}

bool DocumentView::canPaste() const {
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return !m_readOnly && data && data->hasText();
}

void DocumentView::setContentY(qreal y) {
    y = std::clamp(y, qreal(0), maximumContentY());
    m_stickToEnd = false;
    if (qFuzzyCompare(y + 1, m_contentY + 1)) return;
    m_contentY = y;
    polish();
    update();
    emit contentYChanged();
    emit cursorRectangleChanged();
}

void DocumentView::setContentHeight(qreal height) {
    if (qFuzzyCompare(height + 1, m_contentHeight + 1)) return;
    m_contentHeight = height;
    emit contentHeightChanged();
}

QRectF DocumentView::cursorRectangle() const {
    auto &chunks = const_cast<TextChunks &>(m_chunks);
    return chunks.cursorRect(m_cursor, m_preeditCursor).translated(0, -m_contentY);
}

bool DocumentView::cursorVisible() const {
    return !m_readOnly && hasActiveFocus() && isEnabled();
}

void DocumentView::select(int start, int end) {
    start = int(m_chunks.snap(start, false));
    end = int(m_chunks.snap(end, true));
    m_anchor = start;
    moveCursor(end, true);
}

void DocumentView::selectAll() {
    m_anchor = 0;
    m_cursor = m_text.size();
    m_goalX = -1;
    emit cursorPositionChanged();
    emit selectionChanged();
    cursorMoved();
}

void DocumentView::deselect() {
    if (m_anchor == m_cursor) return;
    m_anchor = m_cursor;
    emit selectionChanged();
    update();
    updateInputMethod(Qt::ImAnchorPosition | Qt::ImCurrentSelection);
}

void DocumentView::copy() {
    if (m_cursor == m_anchor) return;
    QGuiApplication::clipboard()->setText(selectedText());
}

void DocumentView::cut() {
    if (m_readOnly || m_cursor == m_anchor) return;
    copy();
    removeSelection();
}

void DocumentView::paste() {
    if (m_readOnly) return;
    const QString pasted = QGuiApplication::clipboard()->text();
    if (pasted.isEmpty()) return;
    replace(selectionStart(), selectionEnd(), pasted, Caret::AfterInsertion);
}

void DocumentView::insert(int position, const QString &text) {
    if (m_readOnly || text.isEmpty()) return;
    const qsizetype at = m_chunks.snap(position, false);
    replace(at, at, text, Caret::Shifted);
}

void DocumentView::remove(int start, int end) {
    if (start > end) std::swap(start, end);
    const qsizetype from = m_chunks.snap(std::max(0, start), false);
    const qsizetype to = m_chunks.snap(std::min(end, int(m_text.size())), true);
    if (from >= to) return;
    replace(from, to, QString(), Caret::Shifted);
}

QString DocumentView::getText(int start, int end) const {
    if (start > end) std::swap(start, end);
    start = std::clamp(start, 0, int(m_text.size()));
    end = std::clamp(end, 0, int(m_text.size()));
    return m_text.mid(start, end - start);
}

int DocumentView::positionAt(qreal x, qreal y) {
    return int(contentPosition(QPointF(x, y)));
}

QRectF DocumentView::positionToRectangle(int position) {
    return m_chunks.cursorRect(std::clamp<qsizetype>(position, 0, m_text.size())).translated(0, -m_contentY);
}

void DocumentView::showPosition(int position) {
    scrollTo(std::clamp<qsizetype>(position, 0, m_text.size()), 0);
}

qsizetype DocumentView::contentPosition(QPointF point) {
    return m_chunks.positionAt(QPointF(point.x(), point.y() + m_contentY));
}

// The one way the text changes from inside: records the edit for undo (or, while listeners hear
// of an edit, adds it to that edit) and tells the listeners once the view is consistent again.
void DocumentView::replace(qsizetype start, qsizetype end, const QString &inserted, Caret caret,
                           bool typing) {
    if (start == end && inserted.isEmpty()) return;
    Step step{start, m_text.mid(start, end - start), inserted};
    if (m_notifying > 0 && m_done > 0) {
        m_history[m_done - 1].steps.push_back(step);
    } else {
        m_history.resize(m_done);
        const bool merges =
            typing && !m_history.empty() && m_history.back().typing && m_history.back().steps.size() == 1 &&
            m_history.back().steps.back().start + m_history.back().steps.back().inserted.size() == start &&
            step.removed.isEmpty();
        if (merges) {
            m_history.back().steps.back().inserted += inserted;
        } else {
            m_history.push_back(Edit{{step}, m_cursor, m_anchor, typing && step.removed.isEmpty()});
            if (m_history.size() > historyLength) m_history.erase(m_history.begin());
        }
        m_done = m_history.size();
    }
    applyStep(step, true);
    if (caret == Caret::AfterInsertion) {
        m_cursor = m_anchor = start + inserted.size();
    } else {
        const auto shifted = [&](qsizetype position) {
            if (position <= start) return position;
            if (position >= end) return position + inserted.size() - (end - start);
            return start;
        };
        m_cursor = shifted(m_cursor);
        m_anchor = shifted(m_anchor);
    }
    m_goalX = -1;
    textWasEdited();
}

void DocumentView::applyStep(const Step &step, bool forward) {
    const QString &out = forward ? step.removed : step.inserted;
    const QString &in = forward ? step.inserted : step.removed;
    m_text.replace(step.start, out.size(), in);
    m_chunks.edit(m_text, step.start, out.size(), in.size());
}

void DocumentView::textWasEdited() {
    if (!m_preedit.isEmpty()) m_chunks.setPreedit(m_cursor, m_preedit);
    setContentHeight(m_chunks.contentHeight());
    scrollToCursor();
    polish();
    update();
    ++m_notifying;
    emit textChanged();
    --m_notifying;
    emit historyChanged();
    emit cursorPositionChanged();
    emit selectionChanged();
    emit cursorRectangleChanged();
    updateInputMethod(Qt::ImQueryInput);
}

void DocumentView::undo() {
    if (m_readOnly || !canUndo()) return;
    const Edit &edit = m_history[--m_done];
    for (auto step = edit.steps.rbegin(); step != edit.steps.rend(); ++step)
        applyStep(*step, false);
    m_cursor = std::min(edit.cursorBefore, m_text.size());
    m_anchor = std::min(edit.anchorBefore, m_text.size());
    m_goalX = -1;
    textWasEdited();
}

void DocumentView::redo() {
    if (m_readOnly || !canRedo()) return;
    const Edit &edit = m_history[m_done++];
    for (const Step &step : edit.steps)
        applyStep(step, true);
    const Step &first = edit.steps.front();
    m_cursor = m_anchor = std::min(first.start + first.inserted.size(), m_text.size());
    m_goalX = -1;
    textWasEdited();
}

void DocumentView::removeSelection() {
    if (m_cursor == m_anchor) return;
    replace(selectionStart(), selectionEnd(), QString(), Caret::Shifted);
}

void DocumentView::insertTyped(const QString &text) {
    replace(selectionStart(), selectionEnd(), text, Caret::AfterInsertion, m_cursor == m_anchor);
}

void DocumentView::moveCursor(qsizetype position, bool keepAnchor) {
    position = std::clamp<qsizetype>(position, 0, m_text.size());
    const bool hadSelection = m_cursor != m_anchor;
    const bool moved = position != m_cursor;
    m_cursor = position;
    if (!keepAnchor) m_anchor = position;
    m_goalX = -1;
    if (moved) emit cursorPositionChanged();
    if (moved || hadSelection != (m_cursor != m_anchor)) emit selectionChanged();
    cursorMoved();
}

void DocumentView::moveByKey(qsizetype position, bool keepAnchor, bool keepGoal) {
    const qreal goal = m_goalX;
    moveCursor(position, keepAnchor);
    if (keepGoal) m_goalX = goal;
}

void DocumentView::cursorMoved() {
    scrollToCursor();
    update();
    emit cursorRectangleChanged();
    updateInputMethod(Qt::ImCursorRectangle | Qt::ImCursorPosition | Qt::ImAnchorPosition |
                      Qt::ImCurrentSelection | Qt::ImSurroundingText);
}

void DocumentView::scrollToCursor() {
    scrollTo(m_cursor, m_preeditCursor);
}

void DocumentView::scrollTo(qsizetype position, int preeditCursor) {
    if (height() <= 0) return;
    QRectF r = m_chunks.cursorRect(position, preeditCursor);
    // Lay out what will be in view around the target first: chunks above it whose heights are
    // still estimates would otherwise move it away once they are laid out.
    for (int round = 0; round < 3; ++round) {
        const bool changed =
            m_chunks.layOut(r.top() - height() - layoutMargin, r.bottom() + height() + layoutMargin);
        r = m_chunks.cursorRect(position, preeditCursor);
        if (!changed) break;
    }
    setContentHeight(m_chunks.contentHeight());
    qreal y = m_contentY;
    if (r.top() < y)
        y = r.top();
    else if (r.bottom() > y + height())
        y = r.bottom() - height();
    setContentY(y);
    // The last lines' heights are estimates until they are laid out; keep the end in view.
    m_stickToEnd = position == m_text.size() && y >= maximumContentY() - 0.5;
}

void DocumentView::relayout() {
    m_chunks.setWidth(width());
    setContentHeight(m_chunks.contentHeight());
    polish();
    update();
    emit cursorRectangleChanged();
}

void DocumentView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (!qFuzzyCompare(newGeometry.width(), oldGeometry.width())) {
        relayout();
    } else if (!qFuzzyCompare(newGeometry.height(), oldGeometry.height())) {
        polish();
        update();
    }
}

void DocumentView::updatePolish() {
    // Laying out turns estimated heights into exact ones; keep the line at the top where it is,
    // or, when scrolled to the end, keep the end in view.
    for (int round = 0; round < 4; ++round) {
        const auto [index, offset] = m_chunks.anchor(m_contentY);
        const bool changed = m_chunks.layOut(m_contentY - layoutMargin, m_contentY + height() + layoutMargin);
        setContentHeight(m_chunks.contentHeight());
        qreal y = m_stickToEnd ? maximumContentY() : m_chunks.chunkTop(index) + offset;
        y = std::clamp(y, qreal(0), maximumContentY());
        const bool moved = !qFuzzyCompare(y + 1, m_contentY + 1);
        if (moved) {
            m_contentY = y;
            emit contentYChanged();
            emit cursorRectangleChanged();
        }
        if (!changed || !moved) break;
    }
}

void DocumentView::paint(QPainter *painter) {
    painter->translate(0, -m_contentY);
    m_chunks.draw(painter, QRectF(0, m_contentY, width(), height()), selectionStart(), selectionEnd(),
                  m_color, m_selectionColor, m_selectedTextColor);
}

QVariant DocumentView::inputMethodQuery(Qt::InputMethodQuery query) const {
    // An input method sees the text near the cursor, within its paragraph: never the whole text.
    const auto surrounding = [this]() {
        qsizetype from = std::max<qsizetype>(0, m_cursor - surroundingReach);
        qsizetype to = std::min(m_text.size(), m_cursor + surroundingReach);
        for (qsizetype i = m_cursor; i > from; --i) {
            if (isLineBreak(m_text.at(i - 1))) {
                from = i;
                break;
            }
        }
        for (qsizetype i = m_cursor; i < to; ++i) {
            if (isLineBreak(m_text.at(i))) {
                to = i;
                break;
            }
        }
        return std::pair{from, to};
    };
    switch (query) {
    case Qt::ImEnabled:
        return !m_readOnly && isEnabled();
    case Qt::ImReadOnly:
        return m_readOnly;
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImFont:
        return m_chunks.font();
    case Qt::ImCursorRectangle:
    case Qt::ImInputItemClipRectangle:
        return query == Qt::ImCursorRectangle ? cursorRectangle() : boundingRect();
    case Qt::ImAnchorRectangle:
        return const_cast<TextChunks &>(m_chunks).cursorRect(m_anchor).translated(0, -m_contentY);
    case Qt::ImAbsolutePosition:
        return int(m_cursor);
    case Qt::ImSurroundingText: {
        const auto [from, to] = surrounding();
        return m_text.mid(from, to - from);
    }
    case Qt::ImCursorPosition:
        return int(m_cursor - surrounding().first);
    case Qt::ImAnchorPosition:
        return int(std::clamp(m_anchor, surrounding().first, surrounding().second) - surrounding().first);
    case Qt::ImTextBeforeCursor: {
        const auto [from, to] = surrounding();
        return m_text.mid(from, m_cursor - from);
    }
    case Qt::ImTextAfterCursor: {
        const auto [from, to] = surrounding();
        return m_text.mid(m_cursor, to - m_cursor);
    }
    case Qt::ImCurrentSelection:
        return selectedText();
    case Qt::ImMaximumTextLength:
        return QVariant();
    default:
        return QQuickPaintedItem::inputMethodQuery(query);
    }
}

void DocumentView::inputMethodEvent(QInputMethodEvent *event) {
    if (m_readOnly || !isEnabled()) {
        event->ignore();
        return;
    }
    const bool wasComposing = inputMethodComposing();
    const QString commit = event->commitString();
    if (!commit.isEmpty() || event->replacementLength() > 0 || !event->preeditString().isEmpty()) {
        // Whatever the input method writes takes the place of the selection.
        if (m_cursor != m_anchor && (!commit.isEmpty() || !event->preeditString().isEmpty())) {
            m_preedit.clear();
            m_chunks.setPreedit(-1, QString());
            removeSelection();
        }
    }
    if (!commit.isEmpty() || event->replacementLength() > 0) {
        const qsizetype start = std::clamp<qsizetype>(m_cursor + event->replacementStart(), 0, m_text.size());
        const qsizetype end = std::clamp<qsizetype>(start + event->replacementLength(), start, m_text.size());
        // The committed text is in place before the pre-edit that follows is shown.
        m_preedit.clear();
        m_chunks.setPreedit(-1, QString());
        replace(start, end, commit, Caret::AfterInsertion, true);
    }
    const QString preedit = event->preeditString();
    int preeditCursor = int(preedit.size());
    for (const QInputMethodEvent::Attribute &attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) preeditCursor = attribute.start;
        if (attribute.type == QInputMethodEvent::Selection && preedit.isEmpty()) {
            m_anchor = std::clamp<qsizetype>(attribute.start, 0, m_text.size());
            m_cursor = std::clamp<qsizetype>(attribute.start + attribute.length, 0, m_text.size());
            emit cursorPositionChanged();
            emit selectionChanged();
        }
    }
    const bool preeditChanged = preedit != m_preedit;
    m_preedit = preedit;
    m_preeditCursor = std::clamp(preeditCursor, 0, int(preedit.size()));
    m_chunks.setPreedit(m_cursor, m_preedit);
    if (preeditChanged) emit preeditTextChanged();
    if (wasComposing != inputMethodComposing()) emit inputMethodComposingChanged();
    setContentHeight(m_chunks.contentHeight());
    scrollToCursor();
    polish();
    update();
    emit cursorRectangleChanged();
    updateInputMethod(Qt::ImCursorRectangle | Qt::ImCursorPosition | Qt::ImSurroundingText);
    event->accept();
}

bool DocumentView::isEditingKey(QKeyEvent *event) const {
    static const QKeySequence::StandardKey keys[] = {
        QKeySequence::Copy,
        QKeySequence::SelectAll,
        QKeySequence::MoveToNextChar,
        QKeySequence::MoveToPreviousChar,
        QKeySequence::MoveToNextWord,
        QKeySequence::MoveToPreviousWord,
        QKeySequence::MoveToNextLine,
        QKeySequence::MoveToPreviousLine,
        QKeySequence::MoveToStartOfLine,
        QKeySequence::MoveToEndOfLine,
        QKeySequence::MoveToStartOfDocument,
        QKeySequence::MoveToEndOfDocument,
        QKeySequence::MoveToNextPage,
        QKeySequence::MoveToPreviousPage,
        QKeySequence::SelectNextChar,
        QKeySequence::SelectPreviousChar,
        QKeySequence::SelectNextWord,
        QKeySequence::SelectPreviousWord,
        QKeySequence::SelectNextLine,
        QKeySequence::SelectPreviousLine,
        QKeySequence::SelectStartOfLine,
        QKeySequence::SelectEndOfLine,
        QKeySequence::SelectStartOfDocument,
        QKeySequence::SelectEndOfDocument,
        QKeySequence::SelectNextPage,
        QKeySequence::SelectPreviousPage,
    };
    static const QKeySequence::StandardKey editing[] = {
        QKeySequence::Cut,
        QKeySequence::Paste,
        QKeySequence::Undo,
        QKeySequence::Redo,
        QKeySequence::Delete,
        QKeySequence::DeleteEndOfWord,
        QKeySequence::DeleteStartOfWord,
        QKeySequence::Backspace,
        QKeySequence::InsertParagraphSeparator,
    };
    for (const auto key : keys) {
        if (event->matches(key)) return true;
    }
    if (m_readOnly) return false;
    for (const auto key : editing) {
        if (event->matches(key)) return true;
    }
    return isTyping(event);
}

bool DocumentView::event(QEvent *event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys the text acts on are its own, ahead of the window's shortcuts.
        auto *key = static_cast<QKeyEvent *>(event);
        if (isEditingKey(key)) {
            event->accept();
            return true;
        }
    }
    return QQuickPaintedItem::event(event);
}

bool DocumentView::handleStandardKey(QKeyEvent *event) {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const auto matches = [event](QKeySequence::StandardKey move, QKeySequence::StandardKey select) {
        return event->matches(move) || event->matches(select);
    };
    const auto vertical = [this](int lines) {
        if (m_goalX < 0) m_goalX = m_chunks.cursorRect(m_cursor).x();
        return m_chunks.positionOnLine(m_cursor, lines, m_goalX);
    };
    const auto page = [this](int direction) {
        if (m_goalX < 0) m_goalX = m_chunks.cursorRect(m_cursor).x();
        const QRectF r = m_chunks.cursorRect(m_cursor);
        const qreal step = std::max(height() - m_chunks.lineSpacing(), m_chunks.lineSpacing());
        const qreal y = r.center().y() + direction * step;
        if (y < 0) return qsizetype(0);
        if (y >= m_chunks.contentHeight()) return m_text.size();
        return m_chunks.positionAt(QPointF(m_goalX, y));
    };
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (matches(QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar)) {
        if (!shift && m_cursor != m_anchor)
            moveCursor(selectionEnd(), false);
        else
            moveCursor(m_chunks.nextPosition(m_cursor, false), shift);
    } else if (matches(QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar)) {
        if (!shift && m_cursor != m_anchor)
            moveCursor(selectionStart(), false);
        else
            moveCursor(m_chunks.previousPosition(m_cursor, false), shift);
    } else if (matches(QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord)) {
        moveCursor(m_chunks.nextPosition(m_cursor, true), shift);
    } else if (matches(QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord)) {
        moveCursor(m_chunks.previousPosition(m_cursor, true), shift);
    } else if (matches(QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine)) {
        moveByKey(vertical(1), shift, true);
    } else if (matches(QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine)) {
        moveByKey(vertical(-1), shift, true);
    } else if (matches(QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage)) {
        moveByKey(page(1), shift, true);
    } else if (matches(QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage)) {
        moveByKey(page(-1), shift, true);
    } else if (matches(QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine)) {
        moveCursor(m_chunks.lineStart(m_cursor), shift);
    } else if (matches(QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine)) {
        moveCursor(m_chunks.lineEnd(m_cursor), shift);
    } else if (matches(QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument)) {
        moveCursor(0, shift);
    } else if (matches(QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument)) {
        moveCursor(m_text.size(), shift);
    } else if (m_readOnly) {
        return false;
    } else if (event->matches(QKeySequence::Cut)) {
        cut();
    } else if (event->matches(QKeySequence::Paste)) {
        paste();
    } else if (event->matches(QKeySequence::Undo)) {
        undo();
    } else if (event->matches(QKeySequence::Redo)) {
        redo();
    } else if (event->matches(QKeySequence::InsertParagraphSeparator)) {
        insertTyped(QStringLiteral("\n"));
    } else if (event->matches(QKeySequence::Delete) || event->matches(QKeySequence::DeleteEndOfWord)) {
        if (m_cursor != m_anchor)
            removeSelection();
        else
            remove(int(m_cursor),
                   int(m_chunks.nextPosition(m_cursor, event->matches(QKeySequence::DeleteEndOfWord))));
    } else if (event->matches(QKeySequence::Backspace) || event->matches(QKeySequence::DeleteStartOfWord)) {
        if (m_cursor != m_anchor) {
            removeSelection();
        } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
            remove(int(m_chunks.previousPosition(m_cursor, true)), int(m_cursor));
        } else if (m_cursor > 0) {
            // Backspace takes back one code point of a user-perceived character (a combining
            // mark, a syllable's last letter), as text fields do; a line break goes whole.
            qsizetype from = m_cursor - 1;
            if (QChar(m_text.at(from)).isLowSurrogate() && from > 0 && m_text.at(from - 1).isHighSurrogate())
                --from;
            from = m_chunks.snap(from, false);
            remove(int(from), int(m_cursor));
        }
    } else {
        return false;
    }
    return true;
}

void DocumentView::keyPressEvent(QKeyEvent *event) {
    if (handleStandardKey(event)) {
        event->accept();
        return;
    }
    if (!m_readOnly && isTyping(event)) {
        insertTyped(event->text());
        event->accept();
        return;
    }
    event->ignore();
}

void DocumentView::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    forceActiveFocus(Qt::MouseFocusReason);
    const qsizetype position = contentPosition(event->position());
    m_selectingWords = false;
    m_mouseSelecting = true;
    moveCursor(position, event->modifiers() & Qt::ShiftModifier);
    event->accept();
}

void DocumentView::mouseMoveEvent(QMouseEvent *event) {
    if (!m_mouseSelecting) return;
    // Dragging past the top or bottom edge scrolls the text along.
    const qreal y = event->position().y();
    if (y < 0)
        setContentY(m_contentY + y);
    else if (y > height())
        setContentY(m_contentY + (y - height()));
    const qsizetype position =
        contentPosition(QPointF(event->position().x(), std::clamp(y, qreal(0), height())));
    if (m_selectingWords) {
        const auto [start, end] = m_chunks.wordAt(position);
        if (position < m_anchor)
            moveCursor(start, true);
        else
            moveCursor(end, true);
    } else {
        moveCursor(position, true);
    }
    event->accept();
}

void DocumentView::mouseReleaseEvent(QMouseEvent *event) {
    m_mouseSelecting = false;
    event->accept();
}

void DocumentView::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const auto [start, end] = m_chunks.wordAt(contentPosition(event->position()));
    m_anchor = start;
    moveCursor(end, true);
    m_selectingWords = true;
    m_mouseSelecting = true;
    event->accept();
}

void DocumentView::wheelEvent(QWheelEvent *event) {
    qreal dy = 0;
    if (!event->pixelDelta().isNull())
        dy = -event->pixelDelta().y();
    else
        dy = -event->angleDelta().y() / 120.0 * QGuiApplication::styleHints()->wheelScrollLines() *
             m_chunks.lineSpacing();
    const qreal before = m_contentY;
    setContentY(m_contentY + dy);
    // At an end the wheel goes on to whatever holds the text.
    if (qFuzzyCompare(before + 1, m_contentY + 1) && dy != 0)
        event->ignore();
    else
        event->accept();
}

void DocumentView::focusInEvent(QFocusEvent *event) {
    QQuickPaintedItem::focusInEvent(event);
    emit cursorRectangleChanged();
    updateInputMethod(Qt::ImQueryAll);
}

void DocumentView::focusOutEvent(QFocusEvent *event) {
    QQuickPaintedItem::focusOutEvent(event);
    m_mouseSelecting = false;
    emit cursorRectangleChanged();
}

} // namespace ui
