#include "qml_harness.h"

#include "ui/text/document_view.h"
#include "ui/text/grapheme_limiter.h"
#include "ui/text/grapheme_text.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeySequence>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQuickTextDocument>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>

using namespace Qt::StringLiterals;

using uitest::QmlHarness;

// The long-text view edits as the toolkit's own TextEdit does: both are given the same text, the
// same font and width, and then the same steps (keys, typing, input-method composition, clicks,
// drags, the clipboard, undo), and after every step they must agree on the text, the cursor, the
// selection, the pre-edit text, the line the caret is drawn on, and which of textChanged,
// cursorPositionChanged and selectionChanged they announced. Paragraphs longer than the view's
// chunks (TextChunks::maximumChunk) wrap in both as one, and some rows and random texts have them.
//
// Steps are strings, so that a sequence can be printed and pasted back as a table row:
//   "type:TEXT"        key presses carrying TEXT, one per code point
//   "key:SEQ"          one key combination in QKeySequence's portable text ("Ctrl+Shift+Left")
//   "pre:TEXT"         the input method shows TEXT as pre-edit (its cursor at the end)
//   "commit:TEXT"      the input method commits TEXT; "commit:TEXT|NEXT" and goes on composing NEXT
//   "click:P", "shiftclick:P", "dclick:P", "tclick:P", "middle:P"
//                      a click (double, triple, middle button) on text position P, found in each
//                      item by its own positionToRectangle
//   "drag:P-Q", "dclickdrag:P-Q"   a drag from P to Q, the second after a double-click on P
//   "selectAll", "cut", "copy", "paste", "undo", "redo", "deselect"   the functions of that name
//   "select:A-B", "cursor:P", "settext:TEXT", "clip:TEXT" (another program copies TEXT)
//
// The random sequences also run for as long as one likes, as a fuzz target (see randomSequences):
//   ORACLE_SEQUENCES=N      number of sequences (default 40 in the test command)
//   ORACLE_SECONDS=S        run until S seconds have passed instead
//   ORACLE_SEED=K           first seed (default 1); sequence i uses seed K + i
//   ORACLE_ALL=1            go on after a divergence and report one shortest replay per kind
// e.g. ORACLE_SECONDS=600 ORACLE_ALL=1 build/dev/tests/ui/text/tst_document_view_oracle randomSequences

namespace {

// Each item in a window of its own, so that driving one never takes the keyboard focus from the
// other (TextEdit drops a selection made with the keys when the focus moves elsewhere in its
// window, persistentSelection or not), each with the limiter wired as the app's fields wire it.
const char *const oracleSource = R"(
import QtQuick
import Quillmere
Item {
    id: root
    property int limit: -1
    width: 1000
    height: 800
    TextEdit {
        id: oracle
        objectName: "oracle"
        x: 10; y: 10; width: 460; height: 760
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.PlainText
        selectByMouse: true
        // The view keeps its selection when the focus leaves; this one is told to do the same.
        persistentSelection: true
        onTextChanged: limiter.text = text
    }
    // Its cuts are made from C++ (see Pair).
    GraphemeLimiter {
        id: limiter
        objectName: "limiter"
        limit: root.limit
        composing: oracle.inputMethodComposing
    }
}
)";

const char *const viewSource = R"(
import QtQuick
import Quillmere
Item {
    id: root
    property int limit: -1
    width: 1000
    height: 800
    DocumentView {
        id: view
        objectName: "view"
        x: 10; y: 10; width: 460; height: 760
        onTextChanged: limiter.text = text
    }
    GraphemeLimiter {
        id: limiter
        limit: root.limit
        composing: view.inputMethodComposing
        onCutRequested: (start, end) => view.remove(start, end)
    }
}
)";
// ---------------------------------------------------------------------------------------------
// What the view does differently on purpose. Every difference the comparison allows is here.
//
// 1. Line breaks are kept as they came. The view holds "\r\n", "\r", U+2028 and U+2029 byte for
//    byte, because the import field must hand over exactly what was pasted; TextEdit turns each
//    into a paragraph or line break of its document and reports "\n", and reports a no-break space
//    as a space. The view's text and positions are compared as TextEdit would report them
//    (oracleText, oraclePosition), and then on the view's own text, byte for byte, for what it
//    promises (Pair::keptByteForByte); step positions are TextEdit's and are mapped back for the
//    view. A paste that starts with "\n" right after a lone "\r" makes one "\r\n" line break of
//    the two, a line fewer than TextEdit shows, which read the "\r" as a paragraph break of its
//    own: the paste is kept as it came (typing Enter there inserts "\r\n" instead, see
//    DocumentView::insertTyped). Not modelled: a random sequence that differs there ends,
//    counted under this item.
// 2. Page Up and Page Down move the caret by a page, as in every editor that scrolls itself; the
//    toolkit's TextEdit leaves paging to a Flickable around it and ignores both keys. While the
//    whole text is in view a page move reaches the start or the end of the text, so TextEdit is
//    given Ctrl+Home or Ctrl+End (with Shift when selecting) instead (oracleStep). Short texts in
//    this test stay well within the 760 pixels of both items; the long ones have no page keys. A
//    page move keeps the caret's horizontal place for the next Up or Down, as a vertical move
//    does, where Ctrl+Home forgets it: an Up or Down after a page move may land elsewhere in
//    TextEdit. Not modelled: a random sequence that differs there ends, counted under this item.
// 3. The text an input method may read around the cursor is bounded to 256 code units each way, so
//    that an input method never copies a whole document on every keystroke. Input-method queries
//    are not among the compared fields, so nothing here allows for it.
// 4. The view keeps its selection when the focus leaves; TextEdit is set to persistentSelection,
//    which is the same behaviour, and nothing needs allowing for.
// 5. The limiter's cut is part of the edit it answers, so that one Undo takes back the edit and
//    the cut together. The app's TextEdit fields cut with remove(), which TextEdit files as an
//    undo step of its own: undoing it brings back what went past the limit, the limiter cuts it
//    again at once, and Undo can never get past the cut. That is a fault to mend, not a behaviour
//    to copy, so TextEdit's limiter here cuts inside the edit's own undo step (Pair).
// 6. Notifications are compared by what they announce. TextEdit announces textChanged on every
//    pre-edit change and on select(), where its text stays the same, and does not announce the
//    cursor that selectAll() moves to the end. A change in the text, the cursor or the selection
//    must be announced by the view; an announcement without a change is allowed only where
//    TextEdit made it too (compare).
// 7. Shift+Enter breaks the line with "\n", as Enter does: the field holds a JSON document, and a
//    line separator (U+2028, what TextEdit inserts and reports as "\n") is no white space in JSON.
//    TextEdit keeps it inside the paragraph, so paragraph moves and a triple-click would then
//    differ; TextEdit is given Enter instead (oracleStep).
// 8. A composition that something other than the input method ends (a click, a selection, a new
//    text, a cursor move) is committed by the view when the input method has not committed it:
//    the syllable the user saw is kept. Some input methods (fcitx5) leave the commit to their
//    answer to a reset, which comes too late and lands on whatever the user selected meanwhile;
//    TextEdit with no input method drops the syllable. TextEdit is given the same commit first
//    (Pair::step).
// 9. What the limiter refuses whole (a letter typed into a full field, a commit or a paste that
//    does not fit at all) leaves no undo step, so that Undo takes back what the user sees, and
//    what could be redone stays. TextEdit files the edit and its cut as a step that changes
//    nothing, which the first Undo takes back invisibly. TextEdit is not given typing, commits and
//    pastes its limiter would refuse whole (RefusalFilter, Pair::performOnOracle). A composition
//    that committed syllables while it went on and is refused whole when it ends is taken back
//    with them, so that Undo cannot bring back a syllable that does not fit; in TextEdit such an
//    Undo brings the syllables back, and its limiter cuts them again as a step of its own. Not
//    modelled: a random sequence that differs at an undo or redo after such a composition ends,
//    counted under this item.
// 10. Shift+click extends a selection from its anchor, as TextField and the desktop's editors do.
//    TextEdit extends it from the cursor instead, so that a selection made with the keys loses its
//    start: Shift+Right over "b" of "abc", then Shift+click after "c", selects "c" alone. After a
//    double or triple click both extend by the clicked word or paragraph. Otherwise TextEdit is
//    given the selection from the anchor to where its click put the cursor (Pair::step).
// 11. A drag or Shift+click after a double-click extends by words to the first word of a paragraph
//    also when the pointer lands on the paragraph's very first position. TextEdit's word move
//    cannot start from there (QTextCursor::StartOfWord fails at a block's start) and leaves the
//    selection as it was. Not modelled: a random sequence that differs at such a drag or
//    Shift+click ends, counted under this item (Pair::step).
// 12. After Backspace, Delete or any key that edits, Up and Down go on from where the caret is
//    now, as in the desktop's editors; TextEdit goes on from where it stood before the key, so
//    that typing "x", Backspace and Down lands one character in. TextEdit's caret is set where
//    it is (select) after such a key, which makes it start from there (Pair::step).
// 13. In the fraction of a pixel below a line's text (by which its height was rounded up), a point
//    is at the line's end whatever its x, as in TextEdit; but where a line separator (U+2028)
//    ends the line, that end is before the separator, where TextEdit takes the start of the next
//    line: a click on a line puts the cursor on that line. Line separators are not among the
//    random texts (7), so nothing here allows for it.
// 14. Undoing a paste at the very start of the text puts the cursor where the paste was, as undoing
//    typed text does. TextEdit leaves the cursor where it was, now inside the text that was there
//    before (at the end of "ab" after pasting "xy" before it and undoing). Not modelled (TextEdit
//    given the paste as inserted text places the undo as the view does, but then joins typing
//    after it differently): a random sequence that differs in the cursor at an undo or redo after
//    such a paste ends, counted under this item.
// 15. Edits join as the view's rules say: typing that goes on where the edit before ended, a Delete
//    or Backspace next to the removal before, with no undo, composition or other edit between.
//    TextEdit's document joins two commands only as they also lie in its buffer of every text ever
//    inserted: after an undo, typing can join the edit before the one undone ("word",
//    Ctrl+Backspace, Undo, "한글": one Undo takes back both words), or an edit made before text
//    refused whole was kept from it (9); and a Delete and a Backspace on either side of text cut
//    before stay apart, where the view joins them as next to each other in the text. Not
//    modelled: a random sequence ends where one Undo in either takes back what two take back in
//    the other, counted under this item.
// ---------------------------------------------------------------------------------------------

bool breaksLine(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The view's text as TextEdit reports the same text (1).
QString oracleText(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') continue;
        if (breaksLine(c))
            out.append(u'\n');
        else if (c == QChar::Nbsp)
            out.append(u' ');
        else
            out.append(c);
    }
    return out;
}

// A position in the view's text as a position in TextEdit's (1).
int oraclePosition(const QString &text, int position) {
    int removed = 0;
    for (int i = 0; i + 1 < position && i + 1 < text.size(); ++i) {
        if (text.at(i) == u'\r' && text.at(i + 1) == u'\n') ++removed;
    }
    return position - removed;
}

// A position in TextEdit's text as a position in the view's (1).
int viewPosition(const QString &text, int position) {
    int at = 0;
    for (int i = 0; i < position && at < text.size(); ++i) {
        if (text.at(at) == u'\r' && at + 1 < text.size() && text.at(at + 1) == u'\n') ++at;
        ++at;
    }
    return at;
}

// Whether a step calls the function `call` or presses a key the platform binds to `key`.
bool stepDoes(const QString &step, QStringView call, QKeySequence::StandardKey key) {
    if (step == call) return true;
    if (!step.startsWith(u"key:"_s)) return false;
    const QKeySequence keys = QKeySequence::fromString(step.mid(4), QKeySequence::PortableText);
    return QKeySequence::keyBindings(key).contains(keys);
}

// The step TextEdit is given for a step of the view (2, 7).
QString oracleStep(const QString &step) {
    static const std::map<QString, QString> paging = {
        {u"key:PgDown"_s, u"key:Ctrl+End"_s},
        {u"key:PgUp"_s, u"key:Ctrl+Home"_s},
        {u"key:Shift+PgDown"_s, u"key:Ctrl+Shift+End"_s},
        {u"key:Shift+PgUp"_s, u"key:Ctrl+Shift+Home"_s},
        {u"key:Shift+Enter"_s, u"key:Enter"_s},
        {u"key:Shift+Return"_s, u"key:Return"_s},
    };
    const auto found = paging.find(step);
    return found == paging.end() ? step : found->second;
}

// ---------------------------------------------------------------------------------------------

// Everything compared after a step, in TextEdit's terms.
struct State {
    QString text;
    int cursor = 0;
    int selectionStart = 0;
    int selectionEnd = 0;
    QString selectedText;
    QString preedit;
    // The caret's horizontal place and the first position of the visual line it is drawn on.
    qreal caretX = 0;
    int caretLine = 0;
    QString clipboard;
    bool textChanged = false;
    bool cursorChanged = false;
    bool selectionChanged = false;
};

QString literal(const QString &text);

// A long text as its length and its two ends, so that a failure message stays readable.
QString shortLiteral(const QString &text) {
    if (text.size() <= 160) return literal(text);
    return u"%1 ... %2 (%3 code units)"_s.arg(literal(text.left(60)), literal(text.right(60)))
        .arg(text.size());
}

// Two texts around the first place where they differ.
std::pair<QString, QString> difference(const QString &expected, const QString &actual) {
    if (expected.size() <= 160 && actual.size() <= 160) return {literal(expected), literal(actual)};
    qsizetype at = 0;
    while (at < expected.size() && at < actual.size() && expected.at(at) == actual.at(at))
        ++at;
    const auto around = [at](const QString &text) {
        return u"%1 at %2 of %3"_s.arg(literal(text.mid(std::max<qsizetype>(0, at - 20), 40)))
            .arg(at)
            .arg(text.size());
    };
    return {around(expected), around(actual)};
}

QString literal(const QString &text) {
    QString out = u"\""_s;
    for (const QChar c : text) {
        if (c == u'\n')
            out += u"\\n"_s;
        else if (c == u'\r')
            out += u"\\r"_s;
        else if (c == u'"' || c == u'\\')
            out += u'\\' + QString(c);
        else if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
                 c == QChar::Nbsp)
            out += u"\\u%1"_s.arg(uint(c.unicode()), 4, 16, QChar(u'0'));
        else
            out += c;
    }
    return out + u'"';
}

// The first field in which two states differ: its name, TextEdit's value and the view's.
struct Divergence {
    QString field;
    QString expected;
    QString actual;
    // An announcement of something that did not change: reported, but the steps after it still
    // run, so that what they show is not hidden behind it.
    bool extraAnnouncement = false;
    // The item of the list of intended differences (above) that this one falls under, where the
    // comparison does not model it; 0 for none.
    int named = 0;
};

// What moved in the view in its own positions (1), where "\r\n" counts two: a paste of "\r\n" over
// two characters moves TextEdit's cursor and not the view's.
struct ViewMoves {
    bool cursor = false;
    bool selection = false;
};

std::optional<Divergence> compare(const State &before, const State &oracle, const State &view,
                                  std::optional<ViewMoves> moves = std::nullopt) {
    const auto number = [](auto value) { return QString::number(value); };
    const auto flag = [](bool value) { return value ? u"fired"_s : u"not fired"_s; };
    if (oracle.text != view.text) {
        const auto [expected, actual] = difference(oracle.text, view.text);
        return Divergence{u"text"_s, expected, actual};
    }
    if (oracle.preedit != view.preedit)
        return Divergence{u"preeditText"_s, literal(oracle.preedit), literal(view.preedit)};
    if (oracle.cursor != view.cursor)
        return Divergence{u"cursorPosition"_s, number(oracle.cursor), number(view.cursor)};
    if (oracle.selectionStart != view.selectionStart)
        return Divergence{u"selectionStart"_s, number(oracle.selectionStart), number(view.selectionStart)};
    if (oracle.selectionEnd != view.selectionEnd)
        return Divergence{u"selectionEnd"_s, number(oracle.selectionEnd), number(view.selectionEnd)};
    if (oracle.selectedText != view.selectedText)
        return Divergence{u"selectedText"_s, shortLiteral(oracle.selectedText),
                          shortLiteral(view.selectedText)};
    if (oracle.clipboard != view.clipboard)
        return Divergence{u"clipboard"_s, shortLiteral(oracle.clipboard), shortLiteral(view.clipboard)};
    if (oracle.caretLine != view.caretLine)
        return Divergence{u"caret's line"_s, u"line from %1"_s.arg(oracle.caretLine),
                          u"line from %1"_s.arg(view.caretLine)};
    if (std::abs(oracle.caretX - view.caretX) > 1.5)
        return Divergence{u"caret's x"_s, number(oracle.caretX), number(view.caretX)};
    // (6) A change must be announced; an announcement without a change is one only if TextEdit
    // made it too.
    const auto announced = [&](const QString &name, bool changed, bool expected, bool actual) {
        const bool missing = changed && !actual;
        const bool extra = !changed && actual && !expected;
        return missing || extra
                   ? std::optional{Divergence{name, flag(changed || expected), flag(actual), extra}}
                   : std::nullopt;
    };
    const bool selectionMoved = before.selectionStart != oracle.selectionStart ||
                                before.selectionEnd != oracle.selectionEnd ||
                                before.selectedText != oracle.selectedText;
    const std::optional<Divergence> announcements[] = {
        announced(u"textChanged"_s, before.text != oracle.text, oracle.textChanged, view.textChanged),
        announced(u"cursorPositionChanged"_s, moves ? moves->cursor : before.cursor != oracle.cursor,
                  oracle.cursorChanged, view.cursorChanged),
        announced(u"selectionChanged"_s, moves ? moves->selection || selectionMoved : selectionMoved,
                  oracle.selectionChanged, view.selectionChanged),
    };
    for (const bool extra : {false, true}) {
        for (const auto &announcement : announcements) {
            if (announcement && announcement->extraAnnouncement == extra) return announcement;
        }
    }
    return std::nullopt;
}

// One of the two items, driven through the window as a user drives it.
class Side {
public:
    Side(QQuickWindow *window, QQuickItem *item, bool isView)
        : m_window(window)
        , m_item(item)
        , m_isView(isView)
        , m_text(item, SIGNAL(textChanged()))
        , m_cursor(item, SIGNAL(cursorPositionChanged())) {
        // TextEdit announces the three selection properties one by one; the view all at once.
        const char *const selectionSignals[] = {SIGNAL(selectionStartChanged()),
                                                SIGNAL(selectionEndChanged()), SIGNAL(selectedTextChanged())};
        if (isView)
            m_selection.emplace_back(std::make_unique<QSignalSpy>(item, SIGNAL(selectionChanged())));
        else
            for (const char *signal : selectionSignals)
                m_selection.emplace_back(std::make_unique<QSignalSpy>(item, signal));
    }

    [[nodiscard]] QQuickItem *item() const { return m_item; }
    [[nodiscard]] QString rawText() const { return m_item->property("text").toString(); }
    [[nodiscard]] int length() const { return int(oracleText(rawText()).size()); }
    // What this side's clipboard holds after its last step, as it holds it.
    [[nodiscard]] QString clipboardText() const { return m_clipboard; }

    void send(QInputMethodEvent &event) { QCoreApplication::sendEvent(m_item, &event); }

    // The position this item finds under the point a click on text position P lands on, or
    // halfway from there to the point of Q, where a drag from P to Q passes.
    [[nodiscard]] int positionUnder(int position, std::optional<int> to = std::nullopt) const {
        const QPointF scene = to ? (pointAt(position) + pointAt(*to)) / 2 : pointAt(position);
        const QPointF point = m_item->mapFromScene(scene);
        int found = 0;
        QMetaObject::invokeMethod(m_item, "positionAt", Q_RETURN_ARG(int, found), Q_ARG(qreal, point.x()),
                                  Q_ARG(qreal, point.y()));
        return m_isView ? ::oraclePosition(rawText(), found) : found;
    }

    void perform(const QString &step) {
        performWith([&] { run(m_isView ? step : oracleStep(step)); });
    }

    // Does what `action` does to the item as a step: with the focus, the clipboard and fresh
    // announcements.
    void performWith(const std::function<void()> &action) {
        if (QGuiApplication::focusWindow() != m_window) {
            m_window->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(m_window));
        }
        if (!m_item->hasActiveFocus()) m_item->forceActiveFocus();
        setClipboard(m_clipboard);
        m_text.clear();
        m_cursor.clear();
        for (auto &spy : m_selection)
            spy->clear();
        action();
        QCoreApplication::processEvents();
        m_clipboard = QGuiApplication::clipboard()->text();
    }

    [[nodiscard]] State state() const {
        State s;
        const QString raw = rawText();
        const auto position = [&](const char *name) {
            return m_isView ? oraclePosition(raw, m_item->property(name).toInt())
                            : m_item->property(name).toInt();
        };
        s.text = m_isView ? oracleText(raw) : raw;
        s.cursor = position("cursorPosition");
        s.selectionStart = position("selectionStart");
        s.selectionEnd = position("selectionEnd");
        s.selectedText = m_isView ? oracleText(m_item->property("selectedText").toString())
                                  : m_item->property("selectedText").toString();
        // TextEdit reports a selected paragraph break as U+2029.
        s.selectedText.replace(QChar::ParagraphSeparator, u'\n');
        s.selectedText.replace(QChar::LineSeparator, u'\n');
        s.preedit = m_item->property("preeditText").toString();
        const QRectF caret = m_item->property("cursorRectangle").toRectF();
        s.caretX = caret.x();
        int line = 0;
        QMetaObject::invokeMethod(m_item, "positionAt", Q_RETURN_ARG(int, line), Q_ARG(qreal, 0),
                                  Q_ARG(qreal, caret.center().y()));
        s.caretLine = m_isView ? oraclePosition(raw, line) : line;
        // Both sides as TextEdit would report them: a copy another program made holds the line
        // breaks as they came on either side (the view's own copies are held to its bytes in
        // Pair::keptByteForByte).
        s.clipboard = oracleText(m_clipboard);
        s.textChanged = !m_text.isEmpty();
        s.cursorChanged = !m_cursor.isEmpty();
        s.selectionChanged = std::any_of(m_selection.begin(), m_selection.end(),
                                         [](const auto &spy) { return !spy->isEmpty(); });
        return s;
    }

private:
    static void setClipboard(const QString &text) {
        if (QGuiApplication::clipboard()->text() == text) return;
        if (text.isEmpty())
            QGuiApplication::clipboard()->clear();
        else
            QGuiApplication::clipboard()->setText(text);
    }

    // A text position of TextEdit's as a position of this item, never inside a surrogate pair.
    [[nodiscard]] int position(int oraclePosition) const {
        const QString raw = rawText();
        int at = std::clamp(oraclePosition, 0, length());
        if (m_isView) at = viewPosition(raw, at);
        if (at > 0 && at < raw.size() && raw.at(at - 1).isHighSurrogate() && raw.at(at).isLowSurrogate())
            --at;
        return at;
    }

    // Where a click lands on text position P: the left edge of its cursor rectangle, halfway down.
    [[nodiscard]] QPointF pointAt(int oraclePosition) const {
        QRectF r;
        QMetaObject::invokeMethod(m_item, "positionToRectangle", Q_RETURN_ARG(QRectF, r),
                                  Q_ARG(int, position(oraclePosition)));
        return m_item->mapToScene(QPointF(r.x() + 0.5, r.center().y()));
    }

    // Mouse events carry their own times, so that a double or triple click is one only where the
    // step says so.
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers, int after = 10) {
        s_clock += after;
        QMouseEvent event(type, at, at, m_window->mapToGlobal(at), button, buttons, modifiers);
        event.setTimestamp(s_clock);
        QGuiApplication::sendEvent(m_window, &event);
    }

    void click(QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int clicks = 1,
               Qt::MouseButton button = Qt::LeftButton) {
        for (int i = 0; i < clicks; ++i) {
            mouse(QEvent::MouseButtonPress, at, button, button, modifiers);
            if (i == 1) mouse(QEvent::MouseButtonDblClick, at, button, button, modifiers, 0);
            mouse(QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
        }
    }

    void run(const QString &step) {
        // A new gesture never continues the last one.
        s_clock += 10 * QGuiApplication::styleHints()->mouseDoubleClickInterval();
        const QString kind = step.section(u':', 0, 0);
        const QString argument = step.section(u':', 1);
        const auto range = [&]() {
            return std::pair{argument.section(u'-', 0, 0).toInt(), argument.section(u'-', 1, 1).toInt()};
        };
        if (kind == u"type") {
            QmlHarness::typeInto(m_window, argument);
        } else if (kind == u"key") {
            const QKeyCombination key = QKeySequence::fromString(argument, QKeySequence::PortableText)[0];
            QTest::keyClick(m_window, key.key(), key.keyboardModifiers());
        } else if (kind == u"pre" || kind == u"commit") {
            const QString commit = kind == u"commit" ? argument.section(u'|', 0, 0) : QString();
            const QString preedit = kind == u"pre" ? argument : argument.section(u'|', 1);
            QList<QInputMethodEvent::Attribute> attributes;
            if (!preedit.isEmpty()) attributes.append({QInputMethodEvent::Cursor, int(preedit.size()), 1});
            QInputMethodEvent event(preedit, attributes);
            if (!commit.isEmpty()) event.setCommitString(commit);
            QCoreApplication::sendEvent(m_item, &event);
        } else if (kind == u"click") {
            click(pointAt(argument.toInt()));
        } else if (kind == u"shiftclick") {
            click(pointAt(argument.toInt()), Qt::ShiftModifier);
        } else if (kind == u"dclick") {
            click(pointAt(argument.toInt()), Qt::NoModifier, 2);
        } else if (kind == u"tclick") {
            click(pointAt(argument.toInt()), Qt::NoModifier, 3);
        } else if (kind == u"middle") {
            click(pointAt(argument.toInt()), Qt::NoModifier, 1, Qt::MiddleButton);
        } else if (kind == u"drag" || kind == u"dclickdrag") {
            const auto [from, to] = range();
            const QPointF start = pointAt(from);
            const QPointF end = pointAt(to);
            if (kind == u"dclickdrag") {
                click(start);
                mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                mouse(QEvent::MouseButtonDblClick, start, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, 0);
            } else {
                mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            }
            mouse(QEvent::MouseMove, (start + end) / 2, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            mouse(QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            mouse(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        } else if (kind == u"select") {
            const auto [from, to] = range();
            QMetaObject::invokeMethod(m_item, "select", Q_ARG(int, position(from)), Q_ARG(int, position(to)));
        } else if (kind == u"cursor") {
            m_item->setProperty("cursorPosition", position(argument.toInt()));
        } else if (kind == u"settext") {
            m_item->setProperty("text", argument);
        } else if (kind == u"clip") {
            setClipboard(argument);
        } else {
            QVERIFY2(QMetaObject::invokeMethod(m_item, qPrintable(kind)),
                     qPrintable(u"unknown step "_s + step));
        }
    }

    static inline quint64 s_clock = 1'000'000;
    QQuickWindow *m_window;
    QQuickItem *m_item;
    bool m_isView;
    QSignalSpy m_text;
    QSignalSpy m_cursor;
    std::vector<std::unique_ptr<QSignalSpy>> m_selection;
    // What this item's side of the clipboard holds: each item sees only its own copies and pastes.
    QString m_clipboard;
};

QQuickItem *createIn(QmlHarness &harness, const char *source, int limit) {
    QQmlComponent component(&harness.engine());
    component.setData(source, QUrl());
    auto *root = qobject_cast<QQuickItem *>(component.createWithInitialProperties({{u"limit"_s, limit}}));
    if (!root) {
        qCritical().noquote() << component.errorString();
        return nullptr;
    }
    root->setParentItem(harness.window()->contentItem());
    return root;
}

// Whether the limit would refuse the insertion of `inserted` at `at` whole (9): all of it would
// go past the limit, and nothing else would be cut with it (what a composition committed before
// stays within the limit).
bool refusedWhole(const QString &text, int at, const QString &inserted, int limit) {
    if (limit < 0 || inserted.isEmpty() || ui::graphemeCount(text) > limit) return false;
    const QString after = text.left(at) + inserted + text.mid(at);
    const qsizetype count = ui::graphemeCount(after);
    return count > limit && ui::insertionThatFits(after, count, ui::textChange(text, after), limit) == 0;
}

// (9) Keeps from TextEdit what its limiter would refuse whole, which TextEdit would file as an
// undo step that changes nothing: typed text, and the commit of an input-method event (whose
// pre-edit still goes on).
class RefusalFilter : public QObject {
public:
    RefusalFilter(QQuickItem *oracle, int limit)
        : QObject(oracle)
        , m_item(oracle)
        , m_limit(limit) {}

    // Whether something was kept from TextEdit since the last clear().
    [[nodiscard]] bool refused() const { return m_refused; }
    void clear() { m_refused = false; }
    void markRefused() { m_refused = true; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != m_item || m_limit < 0 || m_forwarding) return false;
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::InputMethod) return false;
        const int at = m_item->property("cursorPosition").toInt();
        if (m_item->property("selectionStart").toInt() != m_item->property("selectionEnd").toInt())
            return false;
        const QString text = m_item->property("text").toString();
        if (event->type() == QEvent::KeyPress) {
            if (!m_item->property("preeditText").toString().isEmpty()) return false;
            if (!refusedWhole(text, at, typedText(*static_cast<QKeyEvent *>(event)), m_limit)) return false;
            event->accept();
            m_refused = true;
            return true;
        }
        auto *input = static_cast<QInputMethodEvent *>(event);
        // While a composition goes on nothing is cut: a commit inside it is cut, if at all, once
        // the composition ends.
        const bool composing = !m_item->property("preeditText").toString().isEmpty();
        if ((composing && !input->preeditString().isEmpty()) || input->replacementLength() != 0 ||
            !refusedWhole(text, at, input->commitString(), m_limit))
            return false;
        QInputMethodEvent rest(input->preeditString(), input->attributes());
        m_forwarding = true;
        QCoreApplication::sendEvent(m_item, &rest);
        m_forwarding = false;
        event->accept();
        m_refused = true;
        return true;
    }

private:
    // What TextEdit inserts for a key press: its text, a paragraph break for Enter.
    static QString typedText(const QKeyEvent &key) {
        const Qt::KeyboardModifiers modifiers =
            key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier);
        if (modifiers != Qt::NoModifier) return {};
        if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) return u"\n"_s;
        const QString text = key.text();
        const bool printable = std::none_of(text.begin(), text.end(),
                                            [](QChar c) { return c.category() == QChar::Other_Control; });
        return printable ? text : QString();
    }

    QQuickItem *m_item;
    int m_limit;
    bool m_forwarding = false;
    bool m_refused = false;
};

// A TextEdit and a view with the same text, font, width and limit.
class Pair {
public:
    Pair(QmlHarness &oracleHarness, QmlHarness &viewHarness, const QString &text, int limit)
        : m_limit(limit) {
        m_oracleRoot.reset(createIn(oracleHarness, oracleSource, limit));
        m_viewRoot.reset(createIn(viewHarness, viewSource, limit));
        if (!m_oracleRoot || !m_viewRoot) return;
        auto *oracle = m_oracleRoot->findChild<QQuickItem *>(u"oracle"_s);
        auto *view = m_viewRoot->findChild<ui::DocumentView *>(u"view"_s);
        auto *limiter = m_oracleRoot->findChild<ui::GraphemeLimiter *>(u"limiter"_s);
        auto *document = oracle->property("textDocument").value<QQuickTextDocument *>()->textDocument();
        // (5) The cut joins the edit it answers, as in the view.
        QObject::connect(limiter, &ui::GraphemeLimiter::cutRequested, oracle, [document](int start, int end) {
            QTextCursor cursor(document);
            cursor.joinPreviousEditBlock();
            cursor.setPosition(start);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            cursor.endEditBlock();
        });
        m_refusals = new RefusalFilter(oracle, limit);
        oracle->installEventFilter(m_refusals);
        QFont font = QGuiApplication::font();
        font.setPixelSize(16);
        oracle->setProperty("font", font);
        view->setFont(font);
        oracle->setProperty("text", text);
        view->setText(text);
        m_oracle = std::make_unique<Side>(oracleHarness.window(), oracle, false);
        m_view = std::make_unique<Side>(viewHarness.window(), view, true);
    }

    [[nodiscard]] bool isValid() const { return m_oracle && m_view; }

    // Runs the step on both; the first difference after it, if any.
    std::optional<Divergence> step(const QString &step) {
        const State oracleBefore = m_oracle->state();
        const QString composing = m_view->state().preedit;
        const QString rawBefore = m_view->rawText();
        const int selectionStartBefore = m_view->item()->property("selectionStart").toInt();
        const int selectionEndBefore = m_view->item()->property("selectionEnd").toInt();
        const int cursorBefore = m_view->item()->property("cursorPosition").toInt();
        const QString clipboardBefore = m_view->clipboardText();
        m_view->perform(step);
        // (8) A composition that the step ended in the view was committed there; TextEdit, with
        // no input method here to commit it, would drop it, so it is given that commit first.
        const QString kind = step.section(u':', 0, 0);
        if (!composing.isEmpty() && m_view->state().preedit.isEmpty() && kind != u"pre" &&
            kind != u"commit") {
            QInputMethodEvent commit;
            commit.setCommitString(composing);
            m_oracle->send(commit);
        }
        m_refusals->clear();
        performOnOracle(step);
        if (kind == u"shiftclick" && !m_clickedUnit) {
            // (10) From the selection's anchor, as the view extends it.
            const int anchor = oracleBefore.cursor == oracleBefore.selectionStart
                                   ? oracleBefore.selectionEnd
                                   : oracleBefore.selectionStart;
            // Where the click landed: the step's position where that is a cursor position, else
            // where TextEdit finds the point (not where its click put its cursor: TextEdit may
            // still extend by a word it was double-clicked on before an edit, which the view
            // forgets).
            const QString text = m_oracle->item()->property("text").toString();
            const int at = std::clamp(step.section(u':', 1).toInt(), 0, int(text.size()));
            QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
            graphemes.setPosition(at);
            const int clicked = graphemes.isAtBoundary() ? at : m_oracle->positionUnder(at);
            QMetaObject::invokeMethod(m_oracle->item(), "select", Q_ARG(int, anchor), Q_ARG(int, clicked));
        }
        if (kind == u"key" && m_oracle->state().text != oracleBefore.text) {
            // (12) Up and Down go on from where a deleting key left the caret.
            const int at = m_oracle->item()->property("cursorPosition").toInt();
            if (m_oracle->item()->property("selectionStart").toInt() == at &&
                m_oracle->item()->property("selectionEnd").toInt() == at)
                QMetaObject::invokeMethod(m_oracle->item(), "select", Q_ARG(int, at), Q_ARG(int, at));
        }
        State oracleAfter = m_oracle->state();
        if (m_refusals->refused()) {
            // (9) What TextEdit announces for an edit and the cut that takes it back, as the view
            // does.
            oracleAfter.textChanged = oracleAfter.cursorChanged = oracleAfter.selectionChanged = true;
        }
        const State viewAfter = m_view->state();
        const bool clickedUnitBefore = m_clickedUnit;
        // A double or triple click that selected something is extended by words or paragraphs
        // until a plain click, a drag or an edit.
        if (kind == u"dclick" || kind == u"tclick" || kind == u"dclickdrag")
            m_clickedUnit = oracleAfter.selectionStart < oracleAfter.selectionEnd;
        else if (kind == u"click" || kind == u"drag" || kind == u"middle" ||
                 oracleAfter.text != oracleBefore.text || m_refusals->refused())
            m_clickedUnit = false;
        const bool vertical = kind == u"key" && verticalKeys().contains(step.mid(4));
        const bool pageMovedBefore = m_pageMoved;
        if (kind == u"key" && pageKeys().contains(step.mid(4)))
            m_pageMoved = true;
        else if (!vertical &&
                 (oracleAfter.text != oracleBefore.text || oracleAfter.cursor != oracleBefore.cursor))
            m_pageMoved = false;
        const ViewMoves moves{m_view->item()->property("cursorPosition").toInt() != cursorBefore,
                              m_view->item()->property("selectionStart").toInt() != selectionStartBefore ||
                                  m_view->item()->property("selectionEnd").toInt() != selectionEndBefore};
        // A composition that committed syllables while it went on and that the limiter then took
        // back whole when it ended (9).
        if (composing.isEmpty() && !viewAfter.preedit.isEmpty()) {
            m_compositionStart = rawBefore;
            m_committedInside = false;
        } else if (!composing.isEmpty() && !viewAfter.preedit.isEmpty() && m_view->rawText() != rawBefore) {
            m_committedInside = true;
        } else if (!composing.isEmpty() && viewAfter.preedit.isEmpty() && m_limit >= 0 && m_committedInside &&
                   m_view->rawText() == m_compositionStart) {
            m_refusedComposition = true;
        }
        if (auto divergence = compare(oracleBefore, oracleAfter, viewAfter, moves)) {
            const bool undoes =
                stepDoes(step, u"undo", QKeySequence::Undo) || stepDoes(step, u"redo", QKeySequence::Redo);
            const bool pastes = stepDoes(step, u"paste", QKeySequence::Paste);
            const int from = std::min(selectionStartBefore, selectionEndBefore);
            if (pastes && clipboardBefore.startsWith(u'\n') && from > 0 && rawBefore.at(from - 1) == u'\r') {
                divergence->named = 1;
            } else if (undoes && m_refusedComposition) {
                divergence->named = 9;
            } else if (undoes && m_pastedAtStart && divergence->field == u"cursorPosition"_s) {
                divergence->named = 14;
            } else if (undoes && divergence->field == u"text"_s) {
                // (15) One of the two took back in one undo what the other takes back in two.
                m_oracle->perform(u"undo"_s);
                if (m_oracle->state().text == viewAfter.text) {
                    divergence->named = 15;
                } else {
                    m_view->perform(u"undo"_s);
                    if (m_view->state().text == oracleAfter.text) divergence->named = 15;
                }
            } else if (vertical && pageMovedBefore) {
                divergence->named = 2;
            } else if ((kind == u"shiftclick" && clickedUnitBefore) || kind == u"dclickdrag") {
                // (11) Where the pointer ends, or a drag passes, on a paragraph's first position.
                const QString &text = oracleBefore.text;
                const auto startsParagraph = [&](int at) { return at == 0 || text.at(at - 1) == u'\n'; };
                int at = std::clamp(step.section(u'-', -1).section(u':', -1).toInt(), 0, int(text.size()));
                if (at > 0 && at < text.size() && text.at(at - 1).isHighSurrogate() &&
                    text.at(at).isLowSurrogate())
                    --at;
                bool passes = false;
                if (kind == u"dclickdrag") {
                    const int from = step.section(u':', 1).section(u'-', 0, 0).toInt();
                    passes =
                        startsParagraph(std::clamp(m_oracle->positionUnder(from, at), 0, int(text.size())));
                }
                if (startsParagraph(at) || passes) divergence->named = 11;
            }
            return divergence;
        }
        return keptByteForByte(step, rawBefore, oracleBefore.text, oracleAfter.text,
                               {selectionStartBefore, selectionEndBefore}, clipboardBefore);
    }

    // The position each item finds at a point of its own (both lie at the same place in their
    // windows), TextEdit's first.
    [[nodiscard]] std::pair<int, int> positionsAt(QPointF point) const {
        int oracle = -1;
        int view = -1;
        QMetaObject::invokeMethod(m_oracle->item(), "positionAt", Q_RETURN_ARG(int, oracle),
                                  Q_ARG(qreal, point.x()), Q_ARG(qreal, point.y()));
        QMetaObject::invokeMethod(m_view->item(), "positionAt", Q_RETURN_ARG(int, view),
                                  Q_ARG(qreal, point.x()), Q_ARG(qreal, point.y()));
        return {oracle, oraclePosition(m_view->rawText(), view)};
    }

    [[nodiscard]] std::optional<Divergence> initially() const {
        const State before = m_oracle->state();
        return compare(before, before, m_view->state());
    }

private:
    // The step on TextEdit, pastes as the comparison models them (9, 14).
    void performOnOracle(const QString &step) {
        const bool pastes = stepDoes(step, u"paste", QKeySequence::Paste);
        QQuickItem *oracle = m_oracle->item();
        const int start = oracle->property("selectionStart").toInt();
        const int end = oracle->property("selectionEnd").toInt();
        const QString pasted = oracleText(m_oracle->clipboardText());
        if (!pastes || pasted.isEmpty() || oracle->property("readOnly").toBool()) {
            m_oracle->perform(step);
            return;
        }
        if (start == end && refusedWhole(oracle->property("text").toString(), start, pasted, m_limit)) {
            // (9) A paste that its limiter would refuse whole.
            m_oracle->performWith([] {});
            m_refusals->markRefused();
            return;
        }
        m_pastedAtStart = m_pastedAtStart || (start == 0 && end == 0);
        m_oracle->perform(step);
    }

    // (1) The comparison above reads the view's text as TextEdit would report it. What the view
    // promises beyond that is checked on its own text: the text outside what a step changed stays
    // byte for byte as it was, "\r\n" included; no position falls between "\r" and "\n"; and a
    // paste into a field without a limit inserts the clipboard's text exactly.
    [[nodiscard]] std::optional<Divergence> keptByteForByte(const QString &step, const QString &rawBefore,
                                                            const QString &before, const QString &after,
                                                            std::pair<int, int> selection,
                                                            const QString &clipboard) const {
        const QString raw = m_view->rawText();
        for (const char *name : {"cursorPosition", "selectionStart", "selectionEnd"}) {
            const int at = m_view->item()->property(name).toInt();
            if (at > 0 && at < raw.size() && raw.at(at - 1) == u'\r' && raw.at(at) == u'\n')
                return Divergence{QString::fromLatin1(name), u"not inside a line break"_s,
                                  u"between \\r and \\n at %1"_s.arg(at)};
        }
        // The unchanged start and end, in TextEdit's terms, then in the view's.
        qsizetype head = 0;
        while (head < before.size() && head < after.size() && before.at(head) == after.at(head))
            ++head;
        qsizetype tail = 0;
        while (tail < before.size() - head && tail < after.size() - head &&
               before.at(before.size() - 1 - tail) == after.at(after.size() - 1 - tail))
            ++tail;
        // A change next to a run of equal characters in TextEdit's text may have been made anywhere
        // in the run: typing a space before a no-break space leaves TextEdit's text as typing it
        // after would. Where such a run holds a character that TextEdit reports as another ("\r\n",
        // "\r" and the separators as "\n", a no-break space as a space), the run is left out of
        // what must be kept.
        const auto reportedIn = [](const QString &text, qsizetype position) {
            const int at = viewPosition(text, int(position));
            if (at < 0 || at >= text.size()) return false;
            const QChar c = text.at(at);
            return c == QChar::Nbsp || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
                   c == u'\r';
        };
        // Before and after the change alike: the view may have put the other character there.
        const qsizetype growth = after.size() - before.size();
        if (head > 0) {
            qsizetype run = head;
            bool reported = false;
            while (run > 0 && before.at(run - 1) == before.at(head - 1)) {
                --run;
                reported = reportedIn(rawBefore, run) || reportedIn(raw, run) || reported;
            }
            if (reported) head = run;
        }
        if (tail > 0) {
            const qsizetype first = before.size() - tail;
            qsizetype run = first;
            bool reported = false;
            while (run < before.size() && before.at(run) == before.at(first)) {
                reported = reportedIn(rawBefore, run) || reportedIn(raw, run + growth) || reported;
                ++run;
            }
            if (reported) tail = before.size() - run;
        }
        int rawHead = viewPosition(rawBefore, int(head));
        int rawTail = int(rawBefore.size()) - viewPosition(rawBefore, int(before.size() - tail));
        // What is typed, committed, pasted or cut replaces the selection, which TextEdit may not see
        // change at all (Enter over a selected "\r"): the selection is part of the change.
        const QString kind = step.section(u':', 0, 0);
        if (kind == u"type" || kind == u"key" || kind == u"commit" || kind == u"paste" || kind == u"cut") {
            const auto [from, to] = std::minmax(selection.first, selection.second);
            rawHead = std::min(rawHead, from);
            rawTail = std::min(rawTail, int(rawBefore.size()) - to);
        }
        const auto keeps = [&](const QString &kept, bool atStart) {
            return atStart ? raw.startsWith(kept) : raw.endsWith(kept);
        };
        if (!keeps(rawBefore.left(rawHead), true))
            return Divergence{u"text before the change, byte for byte"_s,
                              shortLiteral(rawBefore.left(rawHead)), shortLiteral(raw.left(rawHead))};
        if (!keeps(rawBefore.right(rawTail), false))
            return Divergence{u"text after the change, byte for byte"_s,
                              shortLiteral(rawBefore.right(rawTail)), shortLiteral(raw.right(rawTail))};
        const auto [selectedFrom, selectedTo] = std::minmax(selection.first, selection.second);
        const bool copies = step == u"copy"_s || step == u"cut"_s || step == u"key:Ctrl+C"_s ||
                            step == u"key:Ctrl+X"_s || step == u"key:Ctrl+Ins"_s ||
                            step == u"key:Shift+Del"_s;
        if (copies && selectedFrom < selectedTo &&
            m_view->clipboardText() != rawBefore.mid(selectedFrom, selectedTo - selectedFrom))
            return Divergence{u"copied text, byte for byte"_s,
                              shortLiteral(rawBefore.mid(selectedFrom, selectedTo - selectedFrom)),
                              shortLiteral(m_view->clipboardText())};
        const bool pastes = stepDoes(step, u"paste", QKeySequence::Paste);
        if (pastes && m_limit < 0 && !clipboard.isEmpty()) {
            const auto [from, to] = std::minmax(selection.first, selection.second);
            const QString expected = rawBefore.left(from) + clipboard + rawBefore.mid(to);
            if (raw != expected) {
                const auto [e, a] = difference(expected, raw);
                return Divergence{u"pasted text, byte for byte"_s, e, a};
            }
        }
        return std::nullopt;
    }

    static const QStringList &verticalKeys() {
        static const QStringList keys{u"Up"_s, u"Down"_s, u"Shift+Up"_s, u"Shift+Down"_s};
        return keys;
    }
    static const QStringList &pageKeys() {
        static const QStringList keys{u"PgUp"_s, u"PgDown"_s, u"Shift+PgUp"_s, u"Shift+PgDown"_s};
        return keys;
    }

    bool m_clickedUnit = false;
    // Whether a page key moved the caret, and only Up and Down since (2).
    bool m_pageMoved = false;
    // The view's text when the composition going on began, whether that composition committed
    // something while it went on, and whether one such composition was refused whole (9).
    QString m_compositionStart;
    bool m_committedInside = false;
    bool m_refusedComposition = false;
    // Whether something was pasted at the very start of the text (14).
    bool m_pastedAtStart = false;
    RefusalFilter *m_refusals = nullptr;
    std::unique_ptr<QQuickItem> m_oracleRoot;
    std::unique_ptr<QQuickItem> m_viewRoot;
    std::unique_ptr<Side> m_oracle;
    std::unique_ptr<Side> m_view;
    int m_limit = -1;
};

struct Run {
    // The index of the step after which the items first differed (-1: as given), and how.
    int step = -1;
    std::optional<Divergence> divergence;
};

struct Harnesses {
    QmlHarness oracle;
    QmlHarness view;
};

Run runSequence(Harnesses &harness, const QString &text, int limit, const QStringList &steps) {
    Pair pair(harness.oracle, harness.view, text, limit);
    if (!pair.isValid()) return {-1, Divergence{u"setup"_s, {}, u"the items could not be made"_s}};
    if (auto divergence = pair.initially()) return {-1, divergence};
    Run extra;
    for (int i = 0; i < steps.size(); ++i) {
        auto divergence = pair.step(steps.at(i));
        if (divergence && !divergence->extraAnnouncement) return {i, divergence};
        if (divergence && !extra.divergence) extra = {i, divergence};
    }
    return extra;
}

QString describe(const QString &text, int limit, const QStringList &steps, const Run &run) {
    QStringList quoted;
    for (const QString &step : steps)
        quoted.append(literal(step));
    QString out =
        u"text %1, limit %2, steps {%3}\n"_s.arg(shortLiteral(text)).arg(limit).arg(quoted.join(u", "_s));
    if (run.divergence) {
        const QString after =
            run.step < 0 ? u"as given"_s
                         : u"after step %1 (%2)"_s.arg(run.step + 1).arg(literal(steps.at(run.step)));
        out += u"  %1: TextEdit %2, view %3, %4"_s.arg(run.divergence->field, run.divergence->expected,
                                                       run.divergence->actual, after);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Random sequences.

// Every key combination the platform binds to a standard key, and the editing keys a user presses
// that no standard key names on every platform.
QStringList keySteps() {
    QStringList keys;
    const QMetaEnum standard = QMetaEnum::fromType<QKeySequence::StandardKey>();
    for (int i = 0; i < standard.keyCount(); ++i) {
        const auto key = QKeySequence::StandardKey(standard.value(i));
        for (const QKeySequence &binding : QKeySequence::keyBindings(key)) {
            // Tab-based bindings move the focus between windows' children and say nothing about
            // editing.
            if (binding[0].key() == Qt::Key_Tab || binding[0].key() == Qt::Key_Backtab) continue;
            keys.append(u"key:"_s + binding.toString(QKeySequence::PortableText));
        }
    }
    const QStringList extra = {
        u"Backspace"_s,  u"Shift+Backspace"_s, u"Ctrl+Backspace"_s, u"Del"_s,      u"Shift+Del"_s,
        u"Return"_s,     u"Enter"_s,           u"Shift+Return"_s,   u"Home"_s,     u"End"_s,
        u"Shift+Home"_s, u"Shift+End"_s,       u"Ctrl+Home"_s,      u"Ctrl+End"_s, u"PgUp"_s,
        u"PgDown"_s,     u"Shift+PgUp"_s,      u"Shift+PgDown"_s};
    for (const QString &key : extra)
        keys.append(u"key:"_s + key);
    for (const QString &arrow : {u"Left"_s, u"Right"_s, u"Up"_s, u"Down"_s}) {
        for (const QString &modifiers : {u""_s, u"Shift+"_s, u"Ctrl+"_s, u"Ctrl+Shift+"_s})
            keys.append(u"key:"_s + modifiers + arrow);
    }
    keys.removeDuplicates();
    return keys;
}

// Pieces of the short texts, without "\r", U+2029 or no-break spaces: words in two scripts, spaces,
// line breaks, an emoji outside the basic plane and a combining accent. With those three in short
// texts and copies, random runs meet divergences of the kinds they already report for double-click
// drags and Shift+clicks first; the long texts (longText), the hand-picked rows and the
// byte-for-byte checks (1) have them. U+2028 stays out for good (7).
const QStringList pieces = {u"word"_s,  u"ab"_s,    u"x"_s,      u" "_s,          u"  "_s,
                            u"\n"_s,    u"한글"_s,  u"가나다"_s, u"\U0001F600"_s, u"e\u0301"_s,
                            u"a.b,c"_s, u"don't"_s, u"12 34"_s,  u"\n\n"_s};

// Hangul composition as an input method sends it: jamo, syllables growing, then a commit that may
// go on with the next syllable.
const QStringList preedits = {u"ㅎ"_s, u"하"_s, u"한"_s, u"ㄱ"_s, u"그"_s, u"글"_s};
const QStringList commits = {u"한"_s, u"글"_s, u"한|ㄱ"_s, u"하|ㄴ"_s, u"가"_s};

struct Sequence {
    QString text;
    int limit = -1;
    QStringList steps;
};

// Steps as they reach a text item behind a real input method: anything that is not part of a
// composition (a key, a click, a call) arrives after the input method has committed the syllable
// it was composing, as Hangul input methods do for every key they do not compose with and when the
// cursor is moved. The hand-picked rows cover what the view does when something else ends a
// composition. (TextEdit given a cursor key during a composition moves its cursor to another
// paragraph and leaves the pre-edit behind in the one it was in, where it then takes clicks meant
// for the text: no behaviour to compare with.)
QStringList asAnInputMethodSends(const QStringList &steps) {
    QStringList out;
    QString composing;
    for (const QString &step : steps) {
        const QString kind = step.section(u':', 0, 0);
        if (kind == u"pre") {
            composing = step.section(u':', 1);
        } else if (kind == u"commit") {
            composing = step.section(u'|', 1);
        } else if (kind != u"clip") {
            if (!composing.isEmpty()) out.append(u"commit:"_s + composing);
            composing.clear();
        }
        out.append(step);
    }
    return out;
}

// A text longer than several of the view's chunks, of short paragraphs ended by every kind of line
// break the view keeps ("\n", "\r\n", "\r", U+2029), with no-break spaces among the words; its
// sequences use the keys, typing, composition and the clipboard only (no clicks, no page keys),
// because the text reaches far below both items and TextEdit has no page of its own (2).
QString longText(std::mt19937 &random) {
    static const QStringList breaks = {u"\n"_s, u"\n"_s, u"\r\n"_s, u"\r"_s, u"\u2029"_s};
    static const QStringList words = {u"word"_s,    u"ab"_s,    u"한글"_s,  u"가나다"_s, u"\U0001F600"_s,
                                      u"e\u0301"_s, u"a.b,c"_s, u"don't"_s, u"12 34"_s,  u"\u00a0"_s};
    const auto some = [&random](int most) { return std::uniform_int_distribution<int>(0, most)(random); };
    QString text;
    const int length = 2500 + some(5000);
    while (text.size() < length) {
        for (int i = some(10); i >= 0; --i)
            text += words.at(some(int(words.size()) - 1)) + (some(3) == 0 ? QString() : u" "_s);
        text += breaks.at(some(int(breaks.size()) - 1));
    }
    return text;
}

bool pagesOrClicks(const QString &step) {
    return step.contains(u"Pg"_s) || step.contains(u"click"_s) || step.contains(u"drag:"_s) ||
           step.startsWith(u"middle:"_s);
}

Sequence randomSequence(quint32 seed) {
    static const QStringList keys = keySteps();
    // One sequence in eight starts from a long text, chosen by a generator of its own so that the
    // other sequences stay what they were for the same seeds.
    std::mt19937 longRandom(seed ^ 0x5bd1e995u);
    const bool isLong = std::uniform_int_distribution<int>(0, 7)(longRandom) == 0;
    std::mt19937 random(seed);
    const auto pick = [&random](const QStringList &from) {
        return from.at(std::uniform_int_distribution<qsizetype>(0, from.size() - 1)(random));
    };
    const auto chance = [&random](int percent) {
        return std::uniform_int_distribution<int>(0, 99)(random) < percent;
    };
    const auto some = [&random](int most) { return std::uniform_int_distribution<int>(0, most)(random); };
    Sequence sequence;
    for (int i = some(12); i > 0; --i)
        sequence.text += pick(pieces);
    if (chance(15)) sequence.limit = 4 + some(12);
    if (isLong) {
        sequence.text = longText(longRandom);
        sequence.limit = -1;
    }
    // Positions past the end land on the end.
    const auto position = [&]() { return QString::number(some(int(sequence.text.size()) + 12)); };
    static const QStringList calls = {u"selectAll"_s, u"cut"_s,  u"copy"_s,    u"paste"_s,
                                      u"undo"_s,      u"redo"_s, u"deselect"_s};
    for (int i = 4 + some(20); i > 0; --i) {
        const int roll = some(99);
        QString step;
        if (roll < 18)
            step = u"type:"_s + pick(pieces);
        else if (roll < 52)
            step = pick(keys);
        else if (roll < 60)
            step = u"pre:"_s + pick(preedits);
        else if (roll < 65)
            step = u"commit:"_s + pick(commits);
        else if (roll < 70)
            step = u"click:"_s + position();
        else if (roll < 73)
            step = u"shiftclick:"_s + position();
        else if (roll < 76)
            step = u"dclick:"_s + position();
        else if (roll < 78)
            step = u"tclick:"_s + position();
        else if (roll < 81)
            step = u"drag:"_s + position() + u'-' + position();
        else if (roll < 83)
            step = u"dclickdrag:"_s + position() + u'-' + position();
        else if (roll < 93)
            step = pick(calls);
        else if (roll < 95)
            step = u"select:"_s + position() + u'-' + position();
        else if (roll < 97)
            step = u"cursor:"_s + position();
        else if (isLong)
            step = u"clip:"_s + pick(pieces) + (chance(50) ? u"\r\n"_s : u"\u2029"_s) + pick(pieces);
        else
            step = u"clip:"_s + pick(pieces) + pick(pieces);
        if (isLong && pagesOrClicks(step)) continue;
        sequence.steps.append(step);
    }
    sequence.steps = asAnInputMethodSends(sequence.steps);
    return sequence;
}

// The kind of a divergence: the field and the kind of step, so that one fault found many times is
// reported once.
QString kindOf(const QStringList &steps, const Run &run) {
    const QString step = run.step < 0 ? u"setup"_s : steps.at(run.step);
    QString stepKind = step.section(u':', 0, 0);
    if (stepKind == u"key") stepKind = step;
    return run.divergence->field + u" after "_s + stepKind;
}

// Drops steps (and then pieces of the text) for as long as the same kind of divergence remains.
Sequence shrink(Harnesses &harness, Sequence sequence, const QString &kind, int budget = 150) {
    const auto stillFails = [&](Sequence &candidate) {
        if (--budget < 0) return false;
        candidate.steps = asAnInputMethodSends(candidate.steps);
        const Run run = runSequence(harness, candidate.text, candidate.limit, candidate.steps);
        return run.divergence && kindOf(candidate.steps, run) == kind;
    };
    // Nothing after the divergence matters.
    const Run first = runSequence(harness, sequence.text, sequence.limit, sequence.steps);
    if (first.divergence) sequence.steps = sequence.steps.mid(0, first.step + 1);
    for (bool progress = true; progress && budget > 0;) {
        progress = false;
        for (qsizetype i = sequence.steps.size() - 1; i >= 0; --i) {
            Sequence candidate = sequence;
            candidate.steps.removeAt(i);
            if (stillFails(candidate)) {
                sequence = candidate;
                progress = true;
            }
        }
        for (const int length : {8, 4, 1}) {
            for (qsizetype at = 0; at + length <= sequence.text.size();) {
                Sequence candidate = sequence;
                candidate.text.remove(at, length);
                if (stillFails(candidate)) {
                    sequence = candidate;
                    progress = true;
                } else {
                    at += length;
                }
            }
        }
        if (sequence.limit >= 0) {
            Sequence candidate = sequence;
            candidate.limit = -1;
            if (stillFails(candidate)) sequence = candidate;
        }
    }
    return sequence;
}

int environmentNumber(const char *name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

} // namespace

class DocumentViewOracleTest : public QObject {
    Q_OBJECT

private slots:
    void handPickedSequencesMatch_data();
    void handPickedSequencesMatch();
    void randomSequencesMatch();
    void pointsHitTheSamePosition_data();
    void pointsHitTheSamePosition();

private:
    Harnesses m_harness;
};

void DocumentViewOracleTest::handPickedSequencesMatch_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("steps");
    // Rows that need the X11 primary selection name it; they are skipped where the platform has none.
    const QString words = u"alpha beta gamma delta"_s;
    // One paragraph that wraps over several lines at the items' width.
    const QString wrapping = u"lorem ipsum dolor sit amet consectetur "_s.repeated(5);

    // Ordinary editing.
    QTest::newRow("typing and arrows")
        << u"abc"_s << -1
        << QStringList{u"type:xy"_s, u"key:Left"_s, u"type:z"_s, u"key:Ctrl+End"_s, u"type: q"_s};
    QTest::newRow("selecting with shift and typing over")
        << words << -1
        << QStringList{u"key:Ctrl+Shift+Right"_s, u"key:Shift+Right"_s, u"type:X"_s, u"key:End"_s,
                       u"key:Shift+Left"_s,       u"key:Shift+Left"_s,  u"key:Del"_s};
    QTest::newRow("hangul composition and commit")
        << u"abc"_s << -1 << QStringList{u"key:End"_s,      u"pre:ㅎ"_s, u"pre:하"_s, u"pre:한"_s,
                                         u"commit:한|ㄱ"_s, u"pre:그"_s, u"pre:글"_s, u"commit:글"_s};
    QTest::newRow("cut and paste elsewhere")
        << words << -1 << QStringList{u"dclick:1"_s, u"cut"_s, u"key:End"_s, u"paste"_s, u"undo"_s};
    QTest::newRow("word deletion") << words << -1
                                   << QStringList{u"key:Ctrl+Del"_s, u"key:End"_s, u"key:Ctrl+Backspace"_s};
    QTest::newRow("copy and paste over a selection")
        << words << -1
        << QStringList{u"select:0-5"_s, u"copy"_s, u"select:6-10"_s, u"key:Ctrl+V"_s, u"undo"_s, u"redo"_s};
    QTest::newRow("select all and type")
        << words << -1 << QStringList{u"key:Ctrl+A"_s, u"type:new"_s, u"undo"_s};
    QTest::newRow("line breaks kept byte for byte")
        << u"one\r\ntwo\rthree\u2028four"_s << -1
        << QStringList{u"key:Down"_s, u"key:End"_s, u"type:!"_s, u"key:Ctrl+Shift+Home"_s, u"copy"_s};
    QTest::newRow("copy keeps every line break as it came")
        << u"x\r\ny\rz\u2029w\u00a0v"_s << -1
        << QStringList{u"key:Ctrl+A"_s, u"copy"_s, u"key:End"_s, u"paste"_s};
    QTest::newRow("paste keeps every line break as it came")
        << u"ab"_s << -1
        << QStringList{u"clip:x\r\ny\rz\u2029w\u00a0v"_s, u"key:End"_s, u"paste"_s, u"undo"_s, u"redo"_s};
    QTest::newRow("editing beside a CRLF keeps it")
        << u"one\r\ntwo\r\nthree"_s << -1
        << QStringList{u"key:Down"_s, u"key:Home"_s,  u"type:X"_s,    u"key:Backspace"_s,  u"key:Backspace"_s,
                       u"undo"_s,     u"key:Right"_s, u"key:Right"_s, u"key:Shift+Left"_s, u"cut"_s};
    // A line break removed is an undo step of its own, as in a text document.
    QTest::newRow("backspace over a line break undoes alone")
        << u"one\ntwo\nthree"_s << -1
        << QStringList{u"key:Down"_s,      u"key:Home"_s, u"type:X"_s, u"key:Backspace"_s, u"key:Backspace"_s,
                       u"key:Backspace"_s, u"undo"_s,     u"undo"_s,   u"undo"_s};
    QTest::newRow("delete over a line break undoes alone")
        << u"one\ntwo"_s << -1 << QStringList{u"key:Right"_s, u"key:Right"_s, u"key:Del"_s, u"key:Del"_s,
                                              u"key:Del"_s,   u"undo"_s,      u"undo"_s,    u"redo"_s};
    QTest::newRow("paging within the view")
        << u"one\ntwo\nthree"_s << -1
        << QStringList{u"key:PgDown"_s, u"key:Shift+PgUp"_s, u"key:PgUp"_s, u"key:Shift+PgDown"_s};

    // Up and Down keep the x where the vertical move began, through a shorter line and back.
    QTest::newRow("up and down through a shorter line")
        << u"long line of words here\nab\nlong line of words here"_s << -1
        << QStringList{u"cursor:15"_s, u"key:Down"_s,       u"key:Down"_s,      u"key:Up"_s,
                       u"key:Up"_s,    u"key:Shift+Down"_s, u"key:Shift+Down"_s};

    // Backspace is the plain key on Linux, with or without Shift.
    QTest::newRow("backspace on Linux") << u"abc"_s << -1 << QStringList{u"key:End"_s, u"key:Backspace"_s};
    QTest::newRow("shift+backspace on Linux")
        << u"abc"_s << -1 << QStringList{u"key:End"_s, u"key:Shift+Backspace"_s};
    QTest::newRow("backspace over a committed syllable")
        << u"ab"_s << -1 << QStringList{u"key:End"_s, u"pre:하"_s, u"commit:한"_s, u"key:Backspace"_s};

    // A syllable being composed ends where the user moves the caret.
    QTest::newRow("click commits pre-edit")
        << words << -1 << QStringList{u"key:End"_s, u"pre:ㅎ"_s, u"pre:하"_s, u"click:3"_s, u"type:x"_s};
    QTest::newRow("double-click commits pre-edit")
        << words << -1 << QStringList{u"key:End"_s, u"pre:하"_s, u"dclick:8"_s};
    QTest::newRow("drag commits pre-edit")
        << words << -1 << QStringList{u"key:End"_s, u"pre:하"_s, u"drag:0-5"_s, u"key:Ctrl+C"_s};
    QTest::newRow("mouse selection while composing, then copy")
        << u""_s << -1 << QStringList{u"commit:안|ㄴ"_s, u"pre:녀"_s,     u"pre:녕"_s,
                                      u"drag:0-1"_s,     u"key:Ctrl+C"_s, u"paste"_s};
    QTest::newRow("cursor change commits pre-edit")
        << words << -1 << QStringList{u"key:End"_s, u"pre:하"_s, u"cursor:2"_s};
    QTest::newRow("select() commits pre-edit")
        << words << -1 << QStringList{u"key:End"_s, u"pre:하"_s, u"select:0-5"_s};
    QTest::newRow("setText ends pre-edit")
        << words << -1 << QStringList{u"key:End"_s, u"pre:하"_s, u"settext:new text"_s};
    QTest::newRow("click inside the pre-edit keeps it")
        << u"ab"_s << -1 << QStringList{u"key:End"_s, u"pre:한"_s, u"click:2"_s};

    // End on a soft-wrapped line stays on that line, before its trailing space.
    QTest::newRow("end on soft-wrapped line") << wrapping << -1 << QStringList{u"key:End"_s};
    QTest::newRow("end twice on soft-wrapped line")
        << wrapping << -1 << QStringList{u"key:End"_s, u"key:End"_s, u"type:X"_s};
    QTest::newRow("shift+end on soft-wrapped line") << wrapping << -1 << QStringList{u"key:Shift+End"_s};

    // A selection made with the caret already at one of its ends is announced.
    QTest::newRow("double-click at word end emits selectionChanged")
        << words << -1 << QStringList{u"click:5"_s, u"dclick:5"_s};
    QTest::newRow("select up to the cursor emits selectionChanged")
        << words << -1 << QStringList{u"click:5"_s, u"select:0-5"_s};

    // Undo and redo with the limiter cutting what went past the limit.
    QTest::newRow("undo after limiter cut")
        << u"abcdefg"_s << 8 << QStringList{u"cursor:3"_s,     u"pre:ㅎ"_s, u"pre:하"_s, u"pre:한"_s,
                                            u"commit:한|ㄱ"_s, u"pre:그"_s, u"pre:글"_s, u"commit:글"_s,
                                            u"undo"_s,         u"redo"_s,   u"undo"_s,   u"undo"_s};
    QTest::newRow("undo after typing the limiter refused twice")
        << u"abc"_s << 5 << QStringList{u"key:End"_s, u"type:de"_s, u"type:fg"_s, u"undo"_s, u"type:x"_s};
    QTest::newRow("typing before the same letter into a full field")
        << u"bo4"_s << 4 << QStringList{u"type:ab"_s, u"undo"_s};
    QTest::newRow("typing into a run of the same letter in a full field")
        << u"aa"_s << 3
        << QStringList{u"key:End"_s, u"type:aa"_s, u"undo"_s, u"redo"_s, u"type:a"_s, u"undo"_s};
    QTest::newRow("redo after typing the limiter refused")
        << u"abc"_s << 3
        << QStringList{u"key:End"_s, u"key:Backspace"_s, u"undo"_s, u"type:x"_s, u"redo"_s, u"undo"_s};
    QTest::newRow("redo of a paste the limiter cut")
        << u"ab\U0001F600\U0001F600"_s << 5
        << QStringList{u"cursor:2"_s, u"clip:xy"_s, u"paste"_s, u"undo"_s, u"redo"_s, u"type:z"_s};

    // What a user reaches with the mouse and the keyboard in the toolkit's own field.
    QTest::newRow("triple-click selects the line")
        << u"first line here\nsecond line"_s << -1 << QStringList{u"tclick:3"_s, u"copy"_s};
    QTest::newRow("backwards word-drag keeps the double-clicked word")
        << words << -1 << QStringList{u"dclickdrag:13-2"_s};
    QTest::newRow("shift+enter inserts a line break")
        << u"ab"_s << -1 << QStringList{u"key:End"_s, u"key:Shift+Return"_s, u"type:c"_s};
    QTest::newRow("middle-click pastes the primary selection (primary selection)")
        << words << -1 << QStringList{u"dclick:1"_s, u"middle:22"_s};
    QTest::newRow("right-to-left line") << u"שלום עולם"_s << -1 << QStringList{u"key:End"_s, u"key:Home"_s};

    // Word moves, word selection and undo steps as the toolkit's field makes them.
    QTest::newRow("ctrl+left at a paragraph's start")
        << u"one two\nthree four\n\n"_s << -1
        << QStringList{u"key:Ctrl+End"_s, u"key:Ctrl+Left"_s, u"key:Ctrl+Left"_s, u"key:Ctrl+Left"_s,
                       u"key:Ctrl+Left"_s};
    QTest::newRow("ctrl+backspace at an empty paragraph's start")
        << u"one two\n\n"_s << -1 << QStringList{u"key:Ctrl+End"_s, u"key:Ctrl+Backspace"_s};
    QTest::newRow("double-click on an emoji") << u"a \U0001F600 b"_s << -1 << QStringList{u"dclick:2"_s};
    QTest::newRow("shift+click after a double-click extends by words")
        << words << -1 << QStringList{u"dclick:1"_s, u"shiftclick:13"_s};
    QTest::newRow("enter is undone apart from the typing before it")
        << u""_s << -1 << QStringList{u"type:abc"_s, u"key:Return"_s, u"type:def"_s, u"undo"_s, u"undo"_s};
    QTest::newRow("typing is undone with the paste before it")
        << u""_s << -1 << QStringList{u"clip:XY"_s, u"paste"_s, u"type:ab"_s, u"undo"_s};
    QTest::newRow("typing after a redo joins the redone edit")
        << u""_s << -1 << QStringList{u"type:ab"_s, u"undo"_s, u"redo"_s, u"type: c"_s, u"undo"_s, u"redo"_s};
    QTest::newRow("typing after redoing an older edit is an edit of its own")
        << u""_s << -1 << QStringList{u"type:ab"_s, u"clip:x"_s, u"paste"_s,  u"undo"_s,
                                      u"undo"_s,    u"redo"_s,   u"type:c"_s, u"undo"_s};
    QTest::newRow("two deletes are one undo step")
        << u"abcdef"_s << -1 << QStringList{u"key:Del"_s, u"key:Del"_s, u"undo"_s};
    QTest::newRow("undo puts the cursor after a restored character")
        << u"abc"_s << -1 << QStringList{u"key:End"_s, u"key:Shift+Left"_s, u"key:Del"_s, u"undo"_s};
    QTest::newRow("undo of a cut does not select what it restores")
        << words << -1 << QStringList{u"select:6-10"_s, u"cut"_s, u"undo"_s};

    // A text that ends with a line break, edited a few thousand characters before its end: the
    // caret at the end stays on the last line.
    QString shortLines;
    for (int line = 0; shortLines.size() < 6000; ++line)
        shortLines += u"line "_s + QString::number(line) + u'\n';
    const QString before = QString::number(shortLines.size() - 3000);
    QTest::newRow("edits before the end add no blank lines")
        << shortLines << -1
        << QStringList{u"cursor:"_s + before, u"type:abcde"_s, u"key:Ctrl+End"_s, u"key:Up"_s};

    // A double-click in the white space that ends a paragraph selects nothing and puts the cursor
    // at the start of that white space.
    QTest::newRow("double-click in trailing white space")
        << u"b\n\nx\n가나다\n\n    "_s << -1 << QStringList{u"dclick:13"_s};
    QTest::newRow("double-click drag over white space")
        << u"    "_s << -1 << QStringList{u"cursor:1"_s, u"dclickdrag:3-2"_s};
    // The drag passes right over the boundary between two paragraphs, which is the end of the
    // upper one; between two lines of one paragraph it is on the lower line.
    QTest::newRow("double-click drag over a line boundary")
        << u"\nword가나다\nb"_s << -1 << QStringList{u"dclickdrag:11-8"_s};
    QTest::newRow("double-click drag over a boundary to an empty paragraph")
        << u"ab cd\n"_s << -1 << QStringList{u"dclickdrag:4-6"_s};
    QTest::newRow("double-click drag over a boundary inside a paragraph")
        << u"ab cd\u2028\u2028x"_s << -1 << QStringList{u"dclickdrag:4-6"_s};
    QTest::newRow("deselecting keeps the place for Up and Down")
        << u"abcdef\nab\nabcdef"_s << -1
        << QStringList{u"cursor:5"_s, u"key:Shift+Down"_s, u"deselect"_s, u"key:Down"_s};
    // Typing after a paste that ends a paragraph is an undo step of its own.
    QTest::newRow("typing after a pasted line break undoes alone")
        << u""_s << -1 << QStringList{u"clip:a.b,c\n"_s, u"paste"_s, u"type:word"_s, u"undo"_s, u"undo"_s};
    // A triple-click on an empty last line selects nothing to extend.
    QTest::newRow("shift+click after a triple-click on an empty line")
        << u"c\n"_s << -1 << QStringList{u"tclick:20"_s, u"shiftclick:1"_s};
    // Enter after a lone "\r" adds a line, as in TextEdit (where the "\r" is a paragraph break).
    QTest::newRow("enter after a lone carriage return")
        << u"ab\r"_s << -1 << QStringList{u"key:Ctrl+End"_s, u"key:Return"_s, u"type:x"_s, u"key:Up"_s};
    // (12) Down after Backspace starts from where the caret is.
    QTest::newRow("down after backspace")
        << u"ab cd\nefghij"_s << -1 << QStringList{u"type:x"_s, u"key:Backspace"_s, u"key:Down"_s};
    // (10) Shift+click after a selection made with the keys extends it from its anchor.
    QTest::newRow("shift+click after selecting with the keys")
        << u"abc def"_s << -1
        << QStringList{u"key:Right"_s, u"key:Shift+Right"_s, u"shiftclick:0"_s, u"key:Shift+Right"_s,
                       u"shiftclick:6"_s};

    // Paragraphs longer than the view's chunks wrap as one: no short line where a chunk ends, the
    // caret moves over the boundary line by line, and typing beside it reflows as TextEdit does.
    const QStringList acrossChunks = {
        u"cursor:2040"_s, u"key:Down"_s,       u"key:Down"_s,       u"key:Up"_s,       u"key:End"_s,
        u"key:Home"_s,    u"key:Shift+Down"_s, u"type:xyz "_s,      u"key:Up"_s,       u"key:Down"_s,
        u"key:Down"_s,    u"undo"_s,           u"key:Ctrl+Right"_s, u"key:Ctrl+Left"_s};
    QTest::newRow("words across chunks") << u"abcdefghij "_s.repeated(400) << -1 << acrossChunks;
    QTest::newRow("hangul across chunks") << u"회의 자료를 정리했다 "_s.repeated(360) << -1 << acrossChunks;
    QTest::newRow("unbroken letters across chunks")
        << u"abcdefghijklmnopqrstuvwxyz"_s.repeated(180) << -1 << acrossChunks;
    QTest::newRow("one-line JSON across chunks")
        << u"{\"id\":\"n-1\",\"title\":\"회의 자료\",\"body\":\"다음 주 발표 준비\"},"_s.repeated(130) << -1
        << acrossChunks;
}

// Hand-picked sequences: each step leaves the view as it leaves the toolkit's TextEdit.
void DocumentViewOracleTest::handPickedSequencesMatch() {
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QStringList, steps);
    if (QString::fromLatin1(QTest::currentDataTag()).contains(u"(primary selection)") &&
        !QGuiApplication::clipboard()->supportsSelection())
        QSKIP("this platform has no primary selection");
    QVERIFY(m_harness.oracle.window() && m_harness.view.window());
    const Run run = runSequence(m_harness, text, limit, steps);
    QVERIFY2(!run.divergence, qPrintable(describe(text, limit, steps, run)));
}

void DocumentViewOracleTest::pointsHitTheSamePosition_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("paragraphs") << u"ab cd\nef gh\n\n가나 다라\nx"_s;
    QTest::newRow("wrapped lines") << u"lorem ipsum dolor sit amet consectetur "_s.repeated(6);
    QTest::newRow("line breaks kept as they came") << u"ab\r\ncd\ref\u2029gh\n"_s;
    QTest::newRow("empty last paragraph") << u"한글 단어\n"_s;
}

// Every point over the text, in steps of a quarter pixel down through the lines (where their
// rounded heights meet) and at a few places across, hits the same position in both items.
void DocumentViewOracleTest::pointsHitTheSamePosition() {
    QFETCH(QString, text);
    Pair pair(m_harness.oracle, m_harness.view, text, -1);
    QVERIFY(pair.isValid());
    for (qreal y = -2; y < 200; y += 0.25) {
        for (const qreal x : {1.0, 15.0, 100.0, 300.0, 455.0}) {
            const auto [oracle, view] = pair.positionsAt(QPointF(x, y));
            if (oracle != view)
                QFAIL(qPrintable(u"at (%1, %2): TextEdit %3, view %4"_s.arg(x).arg(y).arg(oracle).arg(view)));
        }
    }
}

// Random sequences from fixed seeds; a divergence is printed with its seed, the sequence and the
// shortest sequence found that still shows it. A sequence that ends in an intended difference the
// comparison does not model (1, 2, 9, 11, 14, 15: Divergence::named) is counted under its item
// instead.
void DocumentViewOracleTest::randomSequencesMatch() {
    QVERIFY(m_harness.oracle.window() && m_harness.view.window());
    const int firstSeed = environmentNumber("ORACLE_SEED", 1);
    const int seconds = environmentNumber("ORACLE_SECONDS", 0);
    const int count =
        environmentNumber("ORACLE_SEQUENCES", seconds > 0 ? std::numeric_limits<int>::max() : 40);
    const bool all = environmentNumber("ORACLE_ALL", 0) != 0;
    QElapsedTimer clock;
    clock.start();
    std::map<QString, std::pair<quint32, Sequence>> kinds;
    // Sequences that ended in an intended difference the comparison does not model, by its item.
    std::map<int, int> named;
    int ran = 0;
    for (int i = 0; i < count && (seconds <= 0 || clock.elapsed() < seconds * 1000LL); ++i, ++ran) {
        const quint32 seed = quint32(firstSeed + i);
        const Sequence sequence = randomSequence(seed);
        const Run run = runSequence(m_harness, sequence.text, sequence.limit, sequence.steps);
        if (!run.divergence) continue;
        if (run.divergence->named != 0) {
            ++named[run.divergence->named];
            continue;
        }
        const QString kind = kindOf(sequence.steps, run);
        if (kinds.count(kind)) continue;
        const Sequence shortest = shrink(m_harness, sequence, kind);
        kinds.emplace(kind, std::pair{seed, shortest});
        const Run shortRun = runSequence(m_harness, shortest.text, shortest.limit, shortest.steps);
        const QString report = u"seed %1: %2\n  shortest: %3"_s.arg(seed).arg(
            describe(sequence.text, sequence.limit, sequence.steps, run),
            describe(shortest.text, shortest.limit, shortest.steps, shortRun));
        if (!all) QFAIL(qPrintable(report));
        qInfo().noquote() << "divergence" << kinds.size() << "-" << kind << "-" << report;
    }
    QStringList endings;
    for (const auto &[item, count] : named)
        endings << u"%1 at item %2"_s.arg(count).arg(item);
    qInfo().noquote() << ran << "random sequences from seed" << firstSeed << "in" << clock.elapsed() << "ms;"
                      << kinds.size() << "kinds of divergence; ended in a named difference:"
                      << (endings.isEmpty() ? u"none"_s : endings.join(u", "_s));
    QVERIFY2(kinds.empty(), "the view and TextEdit diverged; each kind is printed above");
}

QTEST_MAIN(DocumentViewOracleTest)
#include "tst_document_view_oracle.moc"
