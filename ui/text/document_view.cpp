#include "document_view.h"

#include "clicked_unit.h"
#include "document_keys.h"
#include "grapheme_text.h"
#include "line_breaks.h"
#include "surrounding_text.h"
#include "ui/accessibility/accessible_text.h"

#include <QAccessible>
#include <QClipboard>
#include <QCursor>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Text around the cursor that an input method may read, each way.
constexpr qsizetype surroundingReach = 256;
// Laid out above and below the view, so that a small scroll finds its lines ready.
constexpr qreal layoutMargin = 200;
// How long one step of placing a long paragraph's chunks may hold the window, and how often it
// comes, in milliseconds: frames and keys keep most of the time.
constexpr int settleSlice = 4;
constexpr int settleInterval = 10;
// How long settling waits after a key, a composition step, a click or a scroll, so that typing
// right after a paste never waits for a step.
constexpr int settlePause = 150;
// How often a drag held past an edge scrolls on.
constexpr int dragScrollInterval = 50;

} // namespace

DocumentView::DocumentView(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    setFlag(ItemAcceptsInputMethod, true);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::MiddleButton);
    setCursor(Qt::IBeamCursor);
    setOpaquePainting(false);
    setAntialiasing(true);
    m_chunks.setWrap(TextChunks::Wrap::WordOrAnywhere);
    m_contentHeight = m_chunks.contentHeight();
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &DocumentView::canPasteChanged);
    connect(this, &QQuickItem::enabledChanged, this, &DocumentView::cursorRectangleChanged);
    connect(this, &QQuickItem::windowChanged, this, [this](QQuickWindow *window) {
        if (window) window->installEventFilter(this);
    });
}

void DocumentView::setText(const QString &text) {
    if (sameText(text, m_text)) return;
    // A composition under way is finished before the text it belongs to goes.
    commitPreedit();
    const QString old = m_text;
    m_text = text;
    m_chunks.setText(text);
    m_preedit.clear();
    m_preeditFormats.clear();
    m_cursor = m_anchor = 0;
    m_goalX = -1;
    m_pointer.clicked().clear();
    m_history.clear();
    m_contentY = 0;
    relayout();
    AccessibleText::sendReplaced(this, old, text);
    // A text given whole starts the history: what listeners change in it now (a limit cutting
    // it) is no step to undo back past.
    m_settingText = true;
    emit textChanged();
    m_settingText = false;
    m_history.clear();
    emit historyChanged();
    notifyCursorAndSelection(true);
    emit contentYChanged();
    emit cursorRectangleChanged();
}

void DocumentView::setReadOnly(bool readOnly) {
    if (m_readOnly == readOnly) return;
    if (readOnly) commitPreedit();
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
    if (position < 0 || position > m_text.size()) return;
    const qsizetype at = m_chunks.snap(position, false);
    if (at == m_cursor && at == m_anchor) return;
    commitPreedit();
    moveCursor(at, false);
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
    // The input method's candidate window follows the caret as the text scrolls under it.
    if (hasActiveFocus()) updateInputMethod(Qt::ImCursorRectangle | Qt::ImAnchorRectangle);
}

void DocumentView::setContentHeight(qreal height) {
    if (qFuzzyCompare(height + 1, m_contentHeight + 1)) return;
    m_contentHeight = height;
    emit contentHeightChanged();
}

QRectF DocumentView::cursorRectangle() const {
    // Qt asks for the rectangle through a const getter; finding it may lay out the chunk that holds
    // the cursor, which fills the chunks' layout cache and changes nothing a reader of the view sees.
    auto &chunks = const_cast<TextChunks &>(m_chunks);
    return chunks.cursorRect(m_cursor, m_preeditCursor).translated(0, -m_contentY);
}

bool DocumentView::cursorVisible() const {
    // A read-only text shows its caret too while it has the focus: it is where keyboard selection
    // starts from.
    return hasActiveFocus() && isEnabled();
}

void DocumentView::select(int start, int end) {
    commitPreedit();
    setSelection(m_chunks.snap(start, false), m_chunks.snap(end, true));
}

void DocumentView::selectAll() {
    setSelection(0, m_text.size());
    setPrimarySelection();
}

void DocumentView::deselect() {
    commitPreedit();
    if (m_anchor == m_cursor) return;
    // The cursor stays, and so does the horizontal place that Up and Down go on from.
    const qreal goal = m_goalX;
    setSelection(m_cursor, m_cursor);
    m_goalX = goal;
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
    pasteFrom(QClipboard::Clipboard);
}

void DocumentView::pasteFrom(QClipboard::Mode mode) {
    if (m_readOnly) return;
    const QString pasted = QGuiApplication::clipboard()->text(mode);
    if (pasted.isEmpty()) return;
    // A paste is an undo step of its own, which typing right after it continues.
    replace(selectionStart(), selectionEnd(), pasted, Caret::AfterInsertion);
}

void DocumentView::insert(int position, const QString &text) {
    if (m_readOnly || text.isEmpty()) return;
    const qsizetype at = m_chunks.snap(position, false);
    replace(at, at, text, Caret::Shifted);
}

void DocumentView::remove(int start, int end) {
    if (start > end) std::swap(start, end);
    qsizetype from = m_chunks.snap(std::max(0, start), false);
    qsizetype to = m_chunks.snap(std::min(end, int(m_text.size())), true);
    if (from >= to) return;
    // The limit sees texts only: among equal characters it may cut the same text at another place
    // than where it was just inserted. The cut is made where the insertion ended, which leaves the
    // same text, so that the cursor stays before it and the edit's undo step takes it back whole.
    const qsizetype edit = m_history.openEdit();
    if (edit >= 0 && edit < qsizetype(m_history.size()) && !m_history.at(std::size_t(edit)).steps.empty()) {
        const EditStep &last = m_history.at(std::size_t(edit)).steps.back();
        const qsizetype length = to - from;
        const qsizetype insertedEnd = last.start + last.inserted.size();
        const qsizetype inserted = insertedEnd - length;
        if (length <= last.inserted.size() && inserted != from && insertedEnd <= m_text.size()) {
            // Taking `length` characters out at either place leaves the same text when what lies
            // between the two places repeats with that period.
            const qsizetype low = std::min(from, inserted);
            const qsizetype between = std::max(from, inserted) - low;
            const QStringView text(m_text);
            if (text.sliced(low, between) == text.sliced(low + length, between)) {
                from = inserted;
                to = insertedEnd;
            }
        }
    }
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

std::pair<int, int> DocumentView::lineAround(int position) {
    const auto [start, end] = m_chunks.lineRange(std::clamp<qsizetype>(position, 0, m_text.size()));
    return {int(start), int(end)};
}

std::pair<int, int> DocumentView::wordAround(int position) {
    const auto [start, end] = m_chunks.wordAt(std::clamp<qsizetype>(position, 0, m_text.size()));
    return {int(start), int(end)};
}

std::pair<int, int> DocumentView::paragraphAround(int position) const {
    const auto [start, end] = m_chunks.paragraphAt(std::clamp<qsizetype>(position, 0, m_text.size()));
    return {int(start), int(end)};
}

int DocumentView::nextCharacter(int position) {
    return int(m_chunks.nextPosition(std::clamp<qsizetype>(position, 0, m_text.size()), false));
}

int DocumentView::previousCharacter(int position) {
    return int(m_chunks.previousPosition(std::clamp<qsizetype>(position, 0, m_text.size()), false));
}

QRectF DocumentView::characterRectangle(int position) {
    const qsizetype at = std::clamp<qsizetype>(position, 0, m_text.size());
    const QRectF here = positionToRectangle(int(at));
    const QRectF next = positionToRectangle(int(m_chunks.nextPosition(at, false)));
    // A character at the end of a line has no next position on its line: it is as wide as a space.
    const qreal width = qFuzzyCompare(next.y() + 1, here.y() + 1) && next.x() > here.x()
                            ? next.x() - here.x()
                            : QFontMetricsF(m_chunks.font()).horizontalAdvance(u' ');
    return QRectF(here.x(), here.y(), width, here.height());
}

// The one way the text changes from inside: records the edit for undo (or, while listeners hear
// of an edit, adds it to that edit) and tells the listeners once the view is consistent again.
void DocumentView::replace(qsizetype start, qsizetype end, const QString &inserted, Caret caret,
                           EditMerge joins) {
    if (start == end && inserted.isEmpty()) return;
    const EditStep step{start, m_text.mid(start, end - start), inserted};
    if (m_settingText) {
        applyStep(step, true);
        m_cursor = std::min(m_cursor, m_text.size());
        m_anchor = std::min(m_anchor, m_text.size());
        textWasEdited({step});
        return;
    }
    const std::size_t edit = m_history.record(step, joins);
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
    m_history.setCursorAfter(edit, m_cursor);
    // Whatever listeners change while they hear of this edit is part of it.
    const EditHistory::OpenEdit open(m_history, qsizetype(edit));
    textWasEdited({step});
}

void DocumentView::applyStep(const EditStep &step, bool forward) {
    const QString &out = forward ? step.removed : step.inserted;
    const QString &in = forward ? step.inserted : step.removed;
    m_text.replace(step.start, out.size(), in);
    m_chunks.edit(m_text, step.start, out.size(), in.size());
}

void DocumentView::textWasEdited(const std::vector<EditStep> &steps) {
    if (!m_preedit.isEmpty()) m_chunks.setPreedit(m_cursor, m_preedit, m_preeditFormats);
    m_pointer.clicked().clear();
    setContentHeight(m_chunks.contentHeight());
    scrollToCursor();
    polish();
    update();
    // Screen readers hear of every change, so that they can echo what was typed.
    for (const EditStep &step : steps)
        AccessibleText::sendChange(this, step.start, step.removed, step.inserted);
    emit textChanged();
    emit historyChanged();
    notifyCursorAndSelection(false);
    emit cursorRectangleChanged();
    updateInputMethod(Qt::ImQueryInput);
}

// Tells listeners of the cursor and the selection what changed since they last heard, as the
// toolkit's text items do: nothing when an edit left both where they were.
void DocumentView::notifyCursorAndSelection(bool forceSelection) {
    const bool moved = m_cursor != m_notifiedCursor;
    const bool selectionMoved = selectionStart() != m_notifiedStart || selectionEnd() != m_notifiedEnd;
    m_notifiedCursor = m_cursor;
    m_notifiedStart = selectionStart();
    m_notifiedEnd = selectionEnd();
    if (moved) emit cursorPositionChanged();
    if (selectionMoved || forceSelection) emit selectionChanged();
    if (QAccessible::isActive()) {
        if (moved) {
            QAccessibleTextCursorEvent event(this, int(m_cursor));
            QAccessible::updateAccessibility(&event);
        }
        if (selectionMoved) {
            QAccessibleTextSelectionEvent event(this, int(selectionStart()), int(selectionEnd()));
            QAccessible::updateAccessibility(&event);
        }
    }
}

void DocumentView::undo() {
    if (m_readOnly || !canUndo()) return;
    const std::vector<EditStep> steps = m_history.undo().steps;
    std::vector<EditStep> reversed;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        applyStep(*step, false);
        reversed.push_back(step->reversed());
    }
    // As a text document does: the cursor ends where the restored text ends, with no selection.
    const EditStep &first = steps.front();
    m_cursor = m_anchor = m_chunks.snap(std::min(first.start + first.removed.size(), m_text.size()), false);
    m_goalX = -1;
    // A change that listeners make now is an edit of its own, not part of the step before.
    const EditHistory::OpenEdit none(m_history, -1);
    textWasEdited(reversed);
}

void DocumentView::redo() {
    if (m_readOnly || !canRedo()) return;
    const Edit edit = m_history.redo();
    for (const EditStep &step : edit.steps)
        applyStep(step, true);
    // Where the edit left the cursor, cuts made in answer to it included.
    m_cursor = m_anchor = m_chunks.snap(std::min(edit.cursorAfter, m_text.size()), false);
    m_goalX = -1;
    const EditHistory::OpenEdit none(m_history, -1);
    textWasEdited(edit.steps);
}

void DocumentView::removeSelection() {
    if (m_cursor == m_anchor) return;
    replace(selectionStart(), selectionEnd(), QString(), Caret::Shifted);
}

void DocumentView::removeByKey(qsizetype from, qsizetype to) {
    // Deletions next to each other are one undo step, as in a text document, but a line break
    // removed is a step of its own that no deletion before or after joins: undo brings back the
    // break alone.
    const bool breaksLine =
        std::any_of(m_text.cbegin() + from, m_text.cbegin() + to, [](QChar c) { return isLineBreak(c); });
    replace(from, to, QString(), Caret::Shifted, breaksLine ? EditMerge::None : EditMerge::Removal);
    if (breaksLine) m_history.endContinuation();
}

void DocumentView::insertTyped(const QString &text, bool breaksLine) {
    // Typing over a selection is a step of its own, and so is a line break, which typing after it
    // does not continue either.
    const EditMerge joins = m_cursor == m_anchor && !breaksLine ? EditMerge::Insertion : EditMerge::None;
    const qsizetype at = selectionStart();
    // A line break typed right after a "\r" would make a "\r\n" of the two, one line break: the
    // key would add no line. It is typed as "\r\n" there, so that the "\r" stays a line break of
    // its own and the new line shows.
    if (text.startsWith(u'\n') && at > 0 && m_text.at(at - 1) == u'\r') {
        replace(at, selectionEnd(), u'\r' + text, Caret::AfterInsertion, joins);
    } else {
        replace(at, selectionEnd(), text, Caret::AfterInsertion, joins);
    }
    if (breaksLine) m_history.endContinuation();
}

// The one way the cursor and the selection change without an edit. Listeners hear of the
// selection when its start or end changed, or when the move asks for it (a key or a drag that
// extends it, as the toolkit's text items tell of those).
void DocumentView::setSelection(qsizetype anchor, qsizetype cursor, bool forceSignal) {
    m_anchor = std::clamp<qsizetype>(anchor, 0, m_text.size());
    m_cursor = std::clamp<qsizetype>(cursor, 0, m_text.size());
    m_goalX = -1;
    notifyCursorAndSelection(forceSignal);
    cursorMoved();
}

void DocumentView::moveCursor(qsizetype position, bool keepAnchor, bool forceSignal) {
    setSelection(keepAnchor ? m_anchor : position, position, forceSignal);
}

void DocumentView::cursorMoved() {
    scrollToCursor();
    update();
    emit cursorRectangleChanged();
    updateInputMethod(Qt::ImCursorRectangle | Qt::ImCursorPosition | Qt::ImAnchorPosition |
                      Qt::ImCurrentSelection | Qt::ImSurroundingText);
}

void DocumentView::setPrimarySelection() {
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (m_cursor == m_anchor || !clipboard->supportsSelection()) return;
    clipboard->setText(selectedText(), QClipboard::Selection);
}

// Finishes a composition under way, as the toolkit's text items do before a click, a selection or
// a new text. The input method commits it where it can; where it has not (fcitx5 commits only in
// answer to the reset, a moment later, over whatever was selected by then), the view commits the
// syllable it shows and has the input method forget it. The echo of that reset is dropped by
// CompositionEcho, as for the commit before a save.
void DocumentView::commitPreedit() {
    if (m_preedit.isEmpty()) return;
    QGuiApplication::inputMethod()->commit();
    if (m_preedit.isEmpty()) return;
    QInputMethodEvent event;
    event.setCommitString(m_preedit);
    QCoreApplication::sendEvent(this, &event);
    QGuiApplication::inputMethod()->reset();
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
    settleAfterFrame();
}

// The chunks placed provisionally are settled from the frame after the one that shows them on,
// so that the first frame after a paste or a jump waits for no settling.
void DocumentView::settleAfterFrame() {
    if (!m_chunks.settling() || m_settle.isActive() || m_settleQueued || !window()) return;
    m_settleQueued = true;
    connect(
        window(), &QQuickWindow::frameSwapped, this,
        [this] {
            m_settleQueued = false;
            if (m_chunks.settling() && !m_settle.isActive()) m_settle.start(settleInterval, this);
        },
        Qt::SingleShotConnection);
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
    settleAfterFrame();
}

void DocumentView::paint(QPainter *painter) {
    painter->translate(0, -m_contentY);
    m_chunks.draw(painter, QRectF(0, m_contentY, width(), height()), selectionStart(), selectionEnd(),
                  m_color, m_selectionColor, m_selectedTextColor);
}

QVariant DocumentView::inputMethodQuery(Qt::InputMethodQuery query) const {
    // An input method sees the text near the cursor, within its paragraph: never the whole text.
    const auto surrounding = [this]() { return surroundingRange(m_text, m_cursor, surroundingReach); };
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
        // As for cursorRectangle(): the const query may only fill the layout cache.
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
    const QString preedit = event->preeditString();
    const bool gettingInput = !commit.isEmpty() || preedit != m_preedit || event->replacementLength() > 0;
    // The commit and whatever listeners change until the composition's end is told (the limit
    // cutting a composition that ran past it) are one undo step.
    const qsizetype outer = m_history.openEdit();
    bool committed = false;
    if (gettingInput && m_cursor != m_anchor) {
        m_preedit.clear();
        m_chunks.setPreedit(-1, QString());
        // A commit over a selection replaces it in one step, as typing over it does.
        const bool replacesSelection =
            !commit.isEmpty() && event->replacementStart() == 0 && event->replacementLength() == 0;
        replace(selectionStart(), selectionEnd(), replacesSelection ? commit : QString(),
                replacesSelection ? Caret::AfterInsertion : Caret::Shifted);
        committed = replacesSelection;
        m_history.setOpenEdit(m_history.lastDone());
    }
    if (!committed && (!commit.isEmpty() || event->replacementLength() > 0)) {
        const qsizetype start = std::clamp<qsizetype>(m_cursor + event->replacementStart(), 0, m_text.size());
        const qsizetype end = std::clamp<qsizetype>(start + event->replacementLength(), start, m_text.size());
        // The committed text is in place before the pre-edit that follows is shown.
        m_preedit.clear();
        m_chunks.setPreedit(-1, QString());
        replace(start, end, commit, Caret::AfterInsertion);
        if (m_history.openEdit() < 0) m_history.setOpenEdit(m_history.lastDone());
    }
    bool selectionSet = false;
    int preeditCursor = int(preedit.size());
    QList<QTextLayout::FormatRange> formats;
    for (const QInputMethodEvent::Attribute &attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            preeditCursor = attribute.start;
        } else if (attribute.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat format = qvariant_cast<QTextFormat>(attribute.value).toCharFormat();
            if (format.isValid()) formats.append({attribute.start, attribute.length, format});
        } else if (attribute.type == QInputMethodEvent::Selection) {
            // Positions in the paragraph the input method was told about.
            const qsizetype base =
                std::max<qsizetype>(0, m_cursor - inputMethodQuery(Qt::ImCursorPosition).toInt());
            const qsizetype anchor = m_chunks.snap(base + attribute.start, false);
            const qsizetype cursor = m_chunks.snap(base + attribute.start + attribute.length, false);
            m_anchor = std::clamp<qsizetype>(anchor, 0, m_text.size());
            m_cursor = std::clamp<qsizetype>(cursor, 0, m_text.size());
            selectionSet = true;
        }
    }
    const bool preeditChanged = preedit != m_preedit;
    m_preedit = preedit;
    m_preeditFormats = formats;
    m_preeditCursor = std::clamp(preeditCursor, 0, int(preedit.size()));
    m_chunks.setPreedit(m_cursor, m_preedit, m_preeditFormats);
    if (!m_preedit.isEmpty()) m_history.closeMerge();
    setContentHeight(m_chunks.contentHeight());
    scrollToCursor();
    polish();
    update();
    if (preeditChanged) emit preeditTextChanged();
    if (wasComposing != inputMethodComposing()) emit inputMethodComposingChanged();
    m_history.setOpenEdit(outer);
    notifyCursorAndSelection(selectionSet);
    emit cursorRectangleChanged();
    updateInputMethod(Qt::ImCursorRectangle | Qt::ImCursorPosition | Qt::ImSurroundingText);
    event->accept();
}

// Input anywhere in the window goes first too, a button pressed beside the view say: it holds
// settling as the view's own input does (see event()).
bool DocumentView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == window()) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
            holdSettling();
            break;
        default:
            break;
        }
    }
    return QQuickPaintedItem::eventFilter(watched, event);
}

// Input methods send their events to the view itself, past the window.
bool DocumentView::event(QEvent *event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        holdSettling();
        break;
    default:
        break;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys the text acts on are its own, ahead of the window's shortcuts.
        auto *key = static_cast<QKeyEvent *>(event);
        if (documentKeyFor(key, m_readOnly) || (!m_readOnly && typesText(key))) {
            event->accept();
            return true;
        }
    }
    return QQuickPaintedItem::event(event);
}

// Where a move key takes the cursor, as a text document moves it; -1 when the move has nowhere to
// go (Up on the first line).
qsizetype DocumentView::moveTarget(KeyAction action, bool select) {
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
    switch (action) {
    case KeyAction::MoveToNextChar:
        return !select && m_cursor != m_anchor ? selectionEnd() : m_chunks.nextPosition(m_cursor, false);
    case KeyAction::MoveToPreviousChar:
        return !select && m_cursor != m_anchor ? selectionStart()
                                               : m_chunks.previousPosition(m_cursor, false);
    case KeyAction::MoveToNextWord:
        return m_chunks.nextPosition(m_cursor, true);
    case KeyAction::MoveToPreviousWord:
        return m_chunks.previousPosition(m_cursor, true);
    case KeyAction::MoveToNextLine: {
        const qsizetype target = vertical(1);
        // Shift+Down on the last line selects to the end, as in a text document.
        return target < 0 && select ? m_text.size() : target;
    }
    case KeyAction::MoveToPreviousLine:
        return vertical(-1);
    case KeyAction::MoveToNextPage:
        return page(1);
    case KeyAction::MoveToPreviousPage:
        return page(-1);
    case KeyAction::MoveToStartOfLine:
        return m_chunks.lineStart(m_cursor);
    case KeyAction::MoveToEndOfLine:
        return m_chunks.lineEnd(m_cursor);
    case KeyAction::MoveToStartOfDocument:
        return 0;
    default:
        return m_text.size();
    }
}

// A move key; false for a move that has nowhere to go, which then goes on to the view's owner.
bool DocumentView::moveByKey(const DocumentKey &key, const QKeyEvent *event) {
    const bool select = key.selects;
    const bool keepGoal = movesAlongLines(key.action);
    qsizetype target = moveTarget(key.action, select);
    // Taken after the target: a move along lines sets the goal on its first step, and moving the
    // cursor forgets it, so the second Down through a shorter line would lose the x it began at.
    const qreal goal = m_goalX;
    if (target < 0) {
        if (keepGoal) m_goalX = goal;
        return false;
    }
    const bool arrow = event->key() == Qt::Key_Left || event->key() == Qt::Key_Right ||
                       event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    if (arrow && target == m_cursor && (select || m_cursor == m_anchor)) {
        // An arrow with nowhere to go is not the text's: it goes on to the view's owner.
        if (keepGoal) m_goalX = goal;
        return false;
    }
    // A composition ends before the cursor leaves it; what the input method commits may move
    // the cursor, so the target is found again.
    if (!m_preedit.isEmpty()) {
        commitPreedit();
        m_goalX = goal;
        target = moveTarget(key.action, select);
        if (target < 0) return true;
    }
    moveCursor(target, select, select);
    if (keepGoal) m_goalX = goal;
    if (select) setPrimarySelection();
    return true;
}

// The keys of the table (document_keys.h); false for a key that is none of them, or a move that
// has nowhere to go.
bool DocumentView::handleKey(QKeyEvent *event) {
    const DocumentKey *key = documentKeyFor(event, m_readOnly);
    if (!key) return false;
    switch (key->action) {
    case KeyAction::SelectAll:
        selectAll();
        break;
    case KeyAction::Copy:
        copy();
        break;
    case KeyAction::Backspace:
        // Backspace takes back one code point of a user-perceived character (a combining mark, a
        // syllable's last letter), as text fields do; a line break goes whole.
        if (m_cursor != m_anchor) {
            removeSelection();
        } else if (m_cursor > 0) {
            qsizetype from = m_cursor - 1;
            if (m_text.at(from).isLowSurrogate() && from > 0 && m_text.at(from - 1).isHighSurrogate()) --from;
            from = m_chunks.snap(from, false);
            removeByKey(from, m_cursor);
        }
        break;
    case KeyAction::BreakLine:
        insertTyped(QStringLiteral("\n"), true);
        break;
    case KeyAction::Undo:
        undo();
        break;
    case KeyAction::Redo:
        redo();
        break;
    case KeyAction::Cut:
        cut();
        break;
    case KeyAction::Paste:
        paste();
        break;
    case KeyAction::Delete:
        if (m_cursor != m_anchor)
            removeSelection();
        else if (m_cursor < m_text.size())
            removeByKey(m_cursor, m_chunks.nextPosition(m_cursor, false));
        break;
    case KeyAction::DeleteEndOfWord:
        if (m_cursor == m_anchor) m_anchor = m_chunks.nextPosition(m_cursor, true);
        removeSelection();
        break;
    case KeyAction::DeleteStartOfWord:
        if (m_cursor == m_anchor) m_anchor = m_chunks.previousPosition(m_cursor, true);
        removeSelection();
        break;
    case KeyAction::DeleteEndOfLine:
        if (m_cursor == m_anchor) {
            const qsizetype end = m_chunks.lineEnd(m_cursor);
            m_anchor = end == m_cursor ? m_chunks.nextPosition(m_cursor, false) : end;
        }
        removeSelection();
        break;
    default:
        return moveByKey(*key, event);
    }
    return true;
}

void DocumentView::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Back) {
        event->ignore();
        return;
    }
    if (handleKey(event)) {
        if (m_readOnly || m_cursor != m_anchor) setPrimarySelection();
        event->accept();
        return;
    }
    if (!m_readOnly && typesText(event)) {
        // A key typed during a composition ends it first.
        commitPreedit();
        insertTyped(event->text());
        event->accept();
        return;
    }
    event->ignore();
}

void DocumentView::mousePressEvent(QMouseEvent *event) {
    m_pointer.setPreeditPress(std::nullopt);
    if (!m_preedit.isEmpty() && m_chunks.preeditOffsetAt(event->position() + QPointF(0, m_contentY)) >= 0) {
        // A click on the text being composed is the input method's (to move within it).
        m_pointer.setPreeditPress(event->position());
        event->accept();
        return;
    }
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    forceActiveFocus(Qt::MouseFocusReason);
    // Focus given by the mouse shows no ring, also when the text had it already.
    if (m_visualFocus) {
        m_visualFocus = false;
        emit visualFocusChanged();
    }
    commitPreedit();
    const QPointF point = event->position();
    const QStyleHints *hints = QGuiApplication::styleHints();
    const bool tripleClick = m_pointer.pressIsTripleClick(
        point, event->timestamp(), quint64(hints->mouseDoubleClickInterval()), hints->startDragDistance());
    if (tripleClick) {
        const auto paragraph = m_chunks.paragraphAt(contentPosition(point));
        // An empty last line is no paragraph for a drag or a Shift+click to extend by.
        if (paragraph.first < paragraph.second)
            m_pointer.clicked().setParagraph(paragraph);
        else
            m_pointer.clicked().clear();
        setSelection(paragraph.first, paragraph.second);
        setPrimarySelection();
    } else if (event->modifiers() == Qt::ShiftModifier) {
        extendMouseSelection(contentPosition(point), point.x());
    } else {
        m_pointer.clicked().clear();
        moveCursor(contentPosition(point), false);
    }
    event->accept();
}

// Extends the selection to `position` as a drag or a Shift+click does: by whole paragraphs after a
// triple-click, by whole words after a double-click (keeping the clicked word), else to the
// position itself.
void DocumentView::extendMouseSelection(qsizetype position, qreal x) {
    if (!m_pointer.clicked().isSet()) {
        moveCursor(position, true, true);
        return;
    }
    if (const auto extended = m_pointer.clicked().extendedTo(m_chunks, position, x))
        setSelection(extended->first, extended->second, true);
}

void DocumentView::dragTo(QPointF point) {
    m_pointer.setDragPoint(point);
    // Dragging past the top or bottom edge scrolls the text along, and goes on while the pointer
    // stays there.
    const qreal y = point.y();
    if (y < 0)
        setContentY(m_contentY + std::min(y, -1.0));
    else if (y > height())
        setContentY(m_contentY + std::max(y - height(), 1.0));
    if (y < 0 || y > height()) {
        if (!m_dragScroll.isActive()) m_dragScroll.start(dragScrollInterval, this);
    } else {
        m_dragScroll.stop();
    }
    extendMouseSelection(contentPosition(QPointF(point.x(), std::clamp(y, qreal(0), height()))), point.x());
}

// Input goes first: while chunks settle, their next step waits until the input pauses.
void DocumentView::holdSettling() {
    if (!m_settle.isActive()) return;
    m_settle.start(settlePause, this);
    m_settleHeld = true;
}

void DocumentView::timerEvent(QTimerEvent *event) {
    if (event->timerId() == m_settle.timerId()) {
        if (std::exchange(m_settleHeld, false)) m_settle.start(settleInterval, this);
        // A few milliseconds at a time, so that keys and frames go on between. Chunks above the
        // view get exact heights as they are placed: the line at the top stays where it is (or the
        // end stays in view), as when laying out.
        const auto [index, offset] = m_chunks.anchor(m_contentY);
        const bool changed = m_chunks.settle(QDeadlineTimer(settleSlice));
        if (!m_chunks.settling()) m_settle.stop();
        setContentHeight(m_chunks.contentHeight());
        const qreal y = std::clamp(m_stickToEnd ? maximumContentY() : m_chunks.chunkTop(index) + offset,
                                   qreal(0), maximumContentY());
        const bool moved = !qFuzzyCompare(y + 1, m_contentY + 1);
        if (moved) {
            m_contentY = y;
            emit contentYChanged();
        }
        if (changed || moved) {
            polish();
            update();
            emit cursorRectangleChanged();
        }
        return;
    }
    if (event->timerId() != m_dragScroll.timerId()) {
        QQuickPaintedItem::timerEvent(event);
        return;
    }
    if (!m_pointer.isSelecting()) {
        m_dragScroll.stop();
        return;
    }
    dragTo(m_pointer.dragPoint());
}

void DocumentView::mouseMoveEvent(QMouseEvent *event) {
    if (const auto pressed = m_pointer.preeditPress()) {
        // A drag that leaves the place it started on the text being composed ends the composition
        // and selects from where it started.
        const QPointF content = event->position() + QPointF(0, m_contentY);
        if (m_chunks.preeditOffsetAt(content) == m_chunks.preeditOffsetAt(*pressed + QPointF(0, m_contentY)))
            return;
        m_pointer.setPreeditPress(std::nullopt);
        commitPreedit();
        m_pointer.clicked().clear();
        moveCursor(contentPosition(*pressed), false);
        m_pointer.setSelecting(true);
    }
    if (!m_pointer.isSelecting()) return;
    dragTo(event->position());
    event->accept();
}

void DocumentView::mouseReleaseEvent(QMouseEvent *event) {
    if (m_pointer.preeditPress()) {
        m_pointer.setPreeditPress(std::nullopt);
        const int offset = m_chunks.preeditOffsetAt(event->position() + QPointF(0, m_contentY));
        if (offset >= 0) QGuiApplication::inputMethod()->invokeAction(QInputMethod::Click, offset);
        event->accept();
        return;
    }
    m_dragScroll.stop();
    if (event->button() == Qt::MiddleButton) {
        // The X11 primary selection goes in where the middle button was released.
        if (!m_readOnly && QGuiApplication::clipboard()->supportsSelection()) {
            forceActiveFocus(Qt::MouseFocusReason);
            commitPreedit();
            moveCursor(contentPosition(event->position()), false);
            pasteFrom(QClipboard::Selection);
        }
        event->accept();
        return;
    }
    if (m_pointer.isSelecting()) {
        m_pointer.setSelecting(false);
        setPrimarySelection();
    }
    event->accept();
}

void DocumentView::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    commitPreedit();
    const qsizetype position = contentPosition(event->position());
    const auto word = m_chunks.wordAt(position);
    if (word.first < word.second) {
        m_pointer.clicked().setWord(word);
        setSelection(word.first, word.second);
        setPrimarySelection();
    } else {
        // On an empty line, or in the white space that ends a paragraph, there is no word for a
        // drag to keep; the cursor goes where the empty word is, at the start of that white space,
        // as in a text document.
        m_pointer.clicked().clear();
        moveCursor(word.first, false);
    }
    m_pointer.doubleClicked(event->position(), event->timestamp());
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
    const Qt::FocusReason reason = event->reason();
    const bool visual =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    if (reason != Qt::PopupFocusReason && visual != m_visualFocus) {
        m_visualFocus = visual;
        emit visualFocusChanged();
    }
    emit cursorRectangleChanged();
    updateInputMethod(Qt::ImQueryAll);
}

void DocumentView::focusOutEvent(QFocusEvent *event) {
    QQuickPaintedItem::focusOutEvent(event);
    // A menu opened over the text takes the focus for a moment: the ring comes back with it.
    if (m_visualFocus && event->reason() != Qt::PopupFocusReason) {
        m_visualFocus = false;
        emit visualFocusChanged();
    }
    m_pointer.setSelecting(false);
    m_dragScroll.stop();
    emit cursorRectangleChanged();
}

} // namespace ui
