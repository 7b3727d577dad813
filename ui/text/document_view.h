#pragma once

#include "document_keys.h"
#include "edit_history.h"
#include "pointer_gesture.h"
#include "text_chunks.h"

#include <QBasicTimer>
#include <QClipboard>
#include <QColor>
#include <QFont>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QString>
#include <QTextLayout>
#include <QtQmlIntegration>

#include <vector>

namespace ui {

// Plain text of any length, up to whole documents, that stays responsive: it draws and lays out
// only the part in view (see TextChunks), and scrolls by itself (contentY, contentHeight) rather
// than inside a Flickable. Editable, or read-only for selecting and copying. Its properties and
// functions carry the names of the toolkit's TextEdit, so that the text menu, the grapheme limiter
// and the pending-composition commit, written for a TextEdit, work with it too. The caret is drawn
// by its owner at cursorRectangle while cursorVisible is true.
//
// Editing follows the toolkit's TextEdit step for step (keys, input-method composition, clicks,
// the undo steps); the differences are deliberate and listed with the test that compares the two.
// Screen readers get the view's own accessible interface (document_view_accessible.h, picked by the
// app's accessibility factory in ui/accessibility), which answers from the lines already laid out
// rather than from the whole text.
class DocumentView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int length READ length NOTIFY textChanged)
    Q_PROPERTY(bool readOnly READ readOnly WRITE setReadOnly NOTIFY readOnlyChanged)
    Q_PROPERTY(bool wrapAnywhere READ wrapAnywhere WRITE setWrapAnywhere NOTIFY lookChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY lookChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY lookChanged)
    Q_PROPERTY(QColor selectionColor READ selectionColor WRITE setSelectionColor NOTIFY lookChanged)
    Q_PROPERTY(QColor selectedTextColor READ selectedTextColor WRITE setSelectedTextColor NOTIFY lookChanged)
    Q_PROPERTY(int cursorPosition READ cursorPosition WRITE setCursorPosition NOTIFY cursorPositionChanged)
    Q_PROPERTY(int selectionStart READ selectionStart NOTIFY selectionChanged)
    Q_PROPERTY(int selectionEnd READ selectionEnd NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectionChanged)
    Q_PROPERTY(QString preeditText READ preeditText NOTIFY preeditTextChanged)
    Q_PROPERTY(bool inputMethodComposing READ inputMethodComposing NOTIFY inputMethodComposingChanged)
    Q_PROPERTY(bool canPaste READ canPaste NOTIFY canPasteChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY historyChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY historyChanged)
    Q_PROPERTY(qreal contentY READ contentY WRITE setContentY NOTIFY contentYChanged)
    Q_PROPERTY(qreal contentHeight READ contentHeight NOTIFY contentHeightChanged)
    Q_PROPERTY(qreal lineSpacing READ lineSpacing NOTIFY lookChanged)
    Q_PROPERTY(QRectF cursorRectangle READ cursorRectangle NOTIFY cursorRectangleChanged)
    Q_PROPERTY(bool cursorVisible READ cursorVisible NOTIFY cursorRectangleChanged)
    // Whether the focus came from the keyboard, as a control's visualFocus: the focus ring shows then.
    Q_PROPERTY(bool visualFocus READ visualFocus NOTIFY visualFocusChanged)

public:
    explicit DocumentView(QQuickItem *parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] int length() const { return int(m_text.size()); }
    [[nodiscard]] bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    [[nodiscard]] bool wrapAnywhere() const { return m_wrapAnywhere; }
    void setWrapAnywhere(bool anywhere);
    [[nodiscard]] QFont font() const { return m_chunks.font(); }
    void setFont(const QFont &font);
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);
    [[nodiscard]] QColor selectionColor() const { return m_selectionColor; }
    void setSelectionColor(const QColor &color);
    [[nodiscard]] QColor selectedTextColor() const { return m_selectedTextColor; }
    void setSelectedTextColor(const QColor &color);

    [[nodiscard]] int cursorPosition() const { return int(m_cursor); }
    void setCursorPosition(int position);
    [[nodiscard]] int selectionStart() const { return int(std::min(m_cursor, m_anchor)); }
    [[nodiscard]] int selectionEnd() const { return int(std::max(m_cursor, m_anchor)); }
    [[nodiscard]] QString selectedText() const;
    [[nodiscard]] QString preeditText() const { return m_preedit; }
    [[nodiscard]] bool inputMethodComposing() const { return !m_preedit.isEmpty(); }
    [[nodiscard]] bool canPaste() const;
    [[nodiscard]] bool canUndo() const { return m_history.canUndo(); }
    [[nodiscard]] bool canRedo() const { return m_history.canRedo(); }

    [[nodiscard]] qreal contentY() const { return m_contentY; }
    void setContentY(qreal y);
    [[nodiscard]] qreal contentHeight() const { return m_contentHeight; }
    [[nodiscard]] qreal lineSpacing() const { return m_chunks.lineSpacing(); }
    // In the item's coordinates.
    [[nodiscard]] QRectF cursorRectangle() const;
    [[nodiscard]] bool cursorVisible() const;
    [[nodiscard]] bool visualFocus() const { return m_visualFocus; }

    Q_INVOKABLE void select(int start, int end);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void deselect();
    Q_INVOKABLE void cut();
    Q_INVOKABLE void copy();
    Q_INVOKABLE void paste();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    Q_INVOKABLE void insert(int position, const QString &text);
    Q_INVOKABLE void remove(int start, int end);
    Q_INVOKABLE QString getText(int start, int end) const;
    // In the item's coordinates, as the toolkit's text items have them.
    Q_INVOKABLE int positionAt(qreal x, qreal y);
    Q_INVOKABLE QRectF positionToRectangle(int position);
    // Scrolls so that the position is in view.
    Q_INVOKABLE void showPosition(int position);

    // For the accessible interface: the visual line, word and paragraph around a position, and
    // the rectangle of one character, in the item's coordinates.
    [[nodiscard]] std::pair<int, int> lineAround(int position);
    [[nodiscard]] std::pair<int, int> wordAround(int position);
    [[nodiscard]] std::pair<int, int> paragraphAround(int position) const;
    [[nodiscard]] QRectF characterRectangle(int position);
    [[nodiscard]] int nextCharacter(int position);
    [[nodiscard]] int previousCharacter(int position);

    void paint(QPainter *painter) override;
    [[nodiscard]] QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    void textChanged();
    void readOnlyChanged();
    void lookChanged();
    void cursorPositionChanged();
    void selectionChanged();
    void preeditTextChanged();
    void inputMethodComposingChanged();
    void canPasteChanged();
    void historyChanged();
    void contentYChanged();
    void contentHeightChanged();
    void cursorRectangleChanged();
    void visualFocusChanged();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;
    void timerEvent(QTimerEvent *event) override;

private:
    // Where the cursor and the selection go after a replacement: after the inserted text (what the
    // user typed or pasted), or where they were, moved along with the text around them.
    enum class Caret { AfterInsertion, Shifted };
    void replace(qsizetype start, qsizetype end, const QString &inserted, Caret caret,
                 EditMerge joins = EditMerge::None);
    void applyStep(const EditStep &step, bool forward);
    void textWasEdited(const std::vector<EditStep> &steps);
    void setSelection(qsizetype anchor, qsizetype cursor, bool forceSignal = false);
    void notifyCursorAndSelection(bool forceSelection);
    void moveCursor(qsizetype position, bool keepAnchor, bool forceSignal = false);
    bool handleKey(QKeyEvent *event);
    bool moveByKey(const DocumentKey &key, const QKeyEvent *event);
    [[nodiscard]] qsizetype moveTarget(KeyAction action, bool select);
    void removeSelection();
    void insertTyped(const QString &text, bool breaksLine = false);
    // A Backspace or Delete that removes [from, to).
    void removeByKey(qsizetype from, qsizetype to);
    void commitPreedit();
    void setPrimarySelection();
    void pasteFrom(QClipboard::Mode mode);
    void extendMouseSelection(qsizetype position, qreal x);
    void dragTo(QPointF point);
    void scrollToCursor();
    void scrollTo(qsizetype position, int preeditCursor);
    void settleAfterFrame();
    void holdSettling();
    void setContentHeight(qreal height);
    void relayout();
    void cursorMoved();
    [[nodiscard]] qsizetype contentPosition(QPointF point);
    [[nodiscard]] qreal maximumContentY() const { return std::max<qreal>(0, m_contentHeight - height()); }

    QString m_text;
    TextChunks m_chunks;
    bool m_readOnly = false;
    bool m_wrapAnywhere = false;
    QColor m_color = Qt::black;
    QColor m_selectionColor = QColor(0x33, 0x99, 0xff);
    QColor m_selectedTextColor = Qt::white;
    qsizetype m_cursor = 0;
    qsizetype m_anchor = 0;
    // The cursor and selection that listeners last heard of.
    qsizetype m_notifiedCursor = 0;
    qsizetype m_notifiedStart = 0;
    qsizetype m_notifiedEnd = 0;
    // Where vertical moves aim, kept through a run of them; negative when not in such a run.
    qreal m_goalX = -1;
    QString m_preedit;
    int m_preeditCursor = 0;
    qreal m_contentY = 0;
    qreal m_contentHeight = 0;
    bool m_stickToEnd = false;
    bool m_visualFocus = false;
    QList<QTextLayout::FormatRange> m_preeditFormats;
    PointerGesture m_pointer;
    bool m_settingText = false;
    // Dragging past an edge goes on scrolling while the pointer is held still.
    QBasicTimer m_dragScroll;
    // Places the chunks of a long paragraph that a jump into it placed provisionally, between frames.
    QBasicTimer m_settle;
    bool m_settleQueued = false;
    // Whether the settling timer waits out a pause in the input (settlePause) before its next step.
    bool m_settleHeld = false;
    EditHistory m_history;
};

} // namespace ui
