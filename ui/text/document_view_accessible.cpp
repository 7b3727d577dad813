/*
 * Answers an accessibility client's questions about one DocumentView and passes its requests on to
 * that item. It holds no state: answers are worked out from the item at the moment of asking. A
 * client first obtains the text or editing interface through interface_cast, then works in text
 * offsets. Reading at, before or after an offset rests on unitAt, which turns an offset into a
 * half-open range. Rectangles go from item to scene to screen coordinates, and offsetAtPoint takes
 * the same path backwards.
 */
#include "document_view_accessible.h"

#include "document_view.h"

#include <QQuickWindow>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace ui {

namespace {

// How far a word or sentence is looked for around an offset: no word or sentence that a screen
// reader speaks is longer, and the text around it is never scanned as a whole.
constexpr int unitReach = 1024;

} // namespace

DocumentViewAccessible::DocumentViewAccessible(DocumentView *view)
    : QAccessibleObject(view) {
}

DocumentView *DocumentViewAccessible::view() const {
    // The unchecked cast holds because the constructor takes nothing but a DocumentView. object()
    // is null once the item is destroyed, so isValid() has to come first.
    return static_cast<DocumentView *>(object());
}

bool DocumentViewAccessible::isValid() const {
    // The base check must stay on the left: it establishes that the item still exists before
    // view() is dereferenced.
    return QAccessibleObject::isValid() && view()->window();
}

// The item's Accessible attached object, which holds what QML said of it (name, description,
// role); it is a child of the item.
QObject *DocumentViewAccessible::attached() const {
    for (QObject *child : view()->children()) {
        // The attached type is internal to Qt Quick, so it is recognised by class name and its
        // values are read by property name.
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0) return child;
    }
    return nullptr;
}

QAccessibleInterface *DocumentViewAccessible::parent() const {
    QQuickWindow *window = view()->window();
    QQuickItem *content = window ? window->contentItem() : nullptr;
    for (QQuickItem *item = view()->parentItem(); item; item = item->parentItem()) {
        // The content item is the window's own root, so reaching it means that the window itself
        // is the parent to report.
        if (item == content) break;
        if (QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(item)) return interface;
    }
    return window ? QAccessible::queryAccessibleInterface(window) : nullptr;
}

QAccessibleInterface *DocumentViewAccessible::child(int) const {
    return nullptr;
}

// A leaf: the text is offered through the text interface rather than as child objects, and child()
// and indexOfChild() agree with that.
int DocumentViewAccessible::childCount() const {
    return 0;
}

int DocumentViewAccessible::indexOfChild(const QAccessibleInterface *) const {
    return -1;
}

QString DocumentViewAccessible::text(QAccessible::Text type) const {
    QObject *properties = attached();
    switch (type) {
    case QAccessible::Name:
        return properties ? properties->property("name").toString() : QString();
    case QAccessible::Description:
        return properties ? properties->property("description").toString() : QString();
    case QAccessible::Value:
        // As the toolkit's text items answer it; screen readers read the content through the
        // text interface, a piece at a time.
        return view()->text();
    default:
        return QString();
    }
}

QAccessible::Role DocumentViewAccessible::role() const {
    QObject *properties = attached();
    const int role = properties ? properties->property("role").toInt() : 0;
    // Without an attached object, or with its role left unset, the value is 0, which is NoRole,
    // and the item counts as editable text.
    return role != QAccessible::NoRole ? QAccessible::Role(role) : QAccessible::EditableText;
}

QAccessible::State DocumentViewAccessible::state() const {
    QAccessible::State state;
    DocumentView *item = view();
    QQuickWindow *window = item->window();
    // Qt Quick still calls a fully transparent item visible, so opacity is tested separately.
    if (!window || !window->isVisible() || !item->isVisible() || qFuzzyIsNull(item->opacity()))
        state.invisible = true;
    state.focusable = true;
    state.focused = item->hasActiveFocus();
    state.disabled = !item->isEnabled();
    // Read-only or editable, never both.
    state.readOnly = item->readOnly();
    state.editable = !item->readOnly();
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

QRect DocumentViewAccessible::rect() const {
    DocumentView *item = view();
    QQuickWindow *window = item->window();
    if (!window) return {};
    const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // Position and size are rounded separately: a scene rectangle at (10.4, 20.6) sized 99.5 by 30
    // becomes (10, 21) sized 100 by 30, before the window's screen position is added.
    return QRect(window->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
}

QWindow *DocumentViewAccessible::window() const {
    return view()->window();
}

void *DocumentViewAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast matters because the result is a void pointer: with several bases, each interface
    // lies at its own address within the object.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface *>(this);
    // A read-only view doesn't offer the editing interface here. The editing methods below don't
    // test readOnly() themselves.
    if (type == QAccessible::EditableTextInterface && !view()->readOnly())
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleObject::interface_cast(type);
}

void DocumentViewAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const {
    // There is at most one selection, index 0, and equal ends mean none; both cases answer the
    // empty range 0, 0.
    if (selectionIndex != 0 || view()->selectionStart() == view()->selectionEnd()) {
        *startOffset = *endOffset = 0;
        return;
    }
    *startOffset = view()->selectionStart();
    *endOffset = view()->selectionEnd();
}

int DocumentViewAccessible::selectionCount() const {
    return view()->selectionStart() == view()->selectionEnd() ? 0 : 1;
}

void DocumentViewAccessible::addSelection(int startOffset, int endOffset) {
    // The view has a single selection range, so adding one is the same call as setting selection
    // 0.
    view()->select(startOffset, endOffset);
}

void DocumentViewAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0) view()->deselect();
}

void DocumentViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0) view()->select(startOffset, endOffset);
}

int DocumentViewAccessible::cursorPosition() const {
    return view()->cursorPosition();
}

void DocumentViewAccessible::setCursorPosition(int position) {
    view()->setCursorPosition(position);
}

QString DocumentViewAccessible::text(int startOffset, int endOffset) const {
    return view()->getText(startOffset, endOffset);
}

std::pair<int, int> DocumentViewAccessible::unitAt(int offset,
                                                   QAccessible::TextBoundaryType boundaryType) const {
    DocumentView *item = view();
    const int length = item->length();
    // Out-of-range offsets are pulled in, so -1 is treated as 0 and anything past the end as the
    // end.
    offset = std::clamp(offset, 0, length);
    switch (boundaryType) {
    case QAccessible::CharBoundary:
        // No character starts at the end of the text, so the answer there is an empty range.
        if (offset >= length) return {length, length};
        return {offset, item->nextCharacter(offset)};
    case QAccessible::LineBoundary:
        return item->lineAround(offset);
    case QAccessible::ParagraphBoundary:
        return item->paragraphAround(offset);
    case QAccessible::NoBoundary:
        return {0, length};
    case QAccessible::WordBoundary:
    case QAccessible::SentenceBoundary: {
        // Finder positions count from `from`, not from the start of the text. For offset 5000 in a
        // text of 10000, the window is 3976 to 6024 and the offset sits at 1024 within it.
        const int from = std::max(0, offset - unitReach);
        const int to = std::min(length, offset + unitReach);
        const QString window = item->getText(from, to);
        QTextBoundaryFinder finder(boundaryType == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                             : QTextBoundaryFinder::Sentence,
                                   window);
        finder.setPosition(offset - from);
        int start = offset - from;
        // An offset already on a boundary starts its own unit; stepping back would return the unit
        // before. In "one two", offset 5 goes back to 4, while offset 4 stays. With no boundary
        // found, the unit is cut at the window's start.
        if (!finder.isAtBoundary()) start = std::max<int>(0, int(finder.toPreviousBoundary()));
        // The search backwards may have moved the finder, so it is put back before looking
        // forwards.
        finder.setPosition(offset - from);
        int end = int(finder.toNextBoundary());
        // The finder answers -1 when no boundary follows; the unit then ends with the window.
        if (end < 0) end = int(window.size());
        return {from + start, from + end};
    }
    }
    return {offset, offset};
}

QString DocumentViewAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int *startOffset, int *endOffset) const {
    const auto [start, end] = unitAt(offset, boundaryType);
    *startOffset = start;
    *endOffset = end;
    return view()->getText(start, end);
}

QString DocumentViewAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                                 int *startOffset, int *endOffset) const {
    const int at = unitAt(offset, boundaryType).first;
    // The first unit has nothing before it, which is reported as -1, -1 with an empty string.
    if (at <= 0) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    // Any offset inside the previous unit will do, and at - 1 is its last. In "one two", the word
    // at 5 starts at 4, so 3 is looked up and gives the space. A character may span several code
    // units, so the view finds its start.
    const int before = boundaryType == QAccessible::CharBoundary ? view()->previousCharacter(at) : at - 1;
    return textAtOffset(before, boundaryType, startOffset, endOffset);
}

QString DocumentViewAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                                int *startOffset, int *endOffset) const {
    const int at = unitAt(offset, boundaryType).second;
    // The second test stops a unit that doesn't reach past the offset from being returned as its
    // own successor.
    if (at >= view()->length() || at <= offset) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    return textAtOffset(at, boundaryType, startOffset, endOffset);
}

int DocumentViewAccessible::characterCount() const {
    return view()->length();
}

QRect DocumentViewAccessible::characterRect(int offset) const {
    DocumentView *item = view();
    QQuickWindow *window = item->window();
    // The end of the text is a valid caret position but holds no character, so it gets an empty
    // rectangle.
    if (!window || offset < 0 || offset >= item->length()) return {};
    const QRectF scene = item->mapRectToScene(item->characterRectangle(offset));
    return QRect(window->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
}

int DocumentViewAccessible::offsetAtPoint(const QPoint &point) const {
    DocumentView *item = view();
    QQuickWindow *window = item->window();
    if (!window) return -1;
    const QPointF local = item->mapFromScene(window->mapFromGlobal(point));
    // Points outside the item are answered with -1 instead of being matched to some position in
    // the text.
    if (!item->contains(local)) return -1;
    return item->positionAt(local.x(), local.y());
}

void DocumentViewAccessible::scrollToSubstring(int startIndex, int endIndex) {
    // The start is shown last so that it has the final say when the whole range doesn't fit in
    // view.
    view()->showPosition(endIndex);
    view()->showPosition(startIndex);
}

QString DocumentViewAccessible::attributes(int offset, int *startOffset, int *endOffset) const {
    // One look for the whole text: no runs of attributes.
    *startOffset = 0;
    *endOffset = view()->length();
    Q_UNUSED(offset);
    return QString();
}

void DocumentViewAccessible::deleteText(int startOffset, int endOffset) {
    view()->remove(startOffset, endOffset);
}

void DocumentViewAccessible::insertText(int offset, const QString &text) {
    view()->insert(offset, text);
}

void DocumentViewAccessible::replaceText(int startOffset, int endOffset, const QString &text) {
    view()->remove(startOffset, endOffset);
    // Removal leaves the text before the range in place, so the lower end is still the right spot
    // for inserting, even with the ends given in reverse: for 8 and 5 it is 5.
    view()->insert(std::min(startOffset, endOffset), text);
}

} // namespace ui
