#include "answer_gate.h"
#include "qml_harness.h"

#include "ui/dialogs/export_dialog.h"
#include "ui/dialogs/import_dialog.h"
#include "ui/text/document_view.h"

#include <QAccessible>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethod>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QWheelEvent>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

using testsupport::AnswerGate;
using uitest::QmlHarness;

namespace {

// The import field's limit: whole documents up to 2 MiB of characters.
constexpr qsizetype documentLimit = 2097152;
// A run that stands out in a window grab: full blocks, painted black amid light text.
const QString block = u"\u2588"_s;
constexpr int runLength = 40;
const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"_s;
const QString flag = u"\U0001F1F0\U0001F1F7"_s;

// Long texts of each shape a pasted document takes, about `size` code units long.
QString longText(const QString &kind, qsizetype size) {
    QString text;
    text.reserve(size + 16);
    if (kind == u"hangul") {
        // Syllables without a space or a line break.
        for (qsizetype i = 0; i < size; ++i)
            text.append(QChar(char16_t(0xAC00 + (i * 37) % 11172)));
    } else if (kind == u"letters") {
        // ASCII letters without a space or a line break: no break opportunity anywhere.
        for (qsizetype i = 0; i < size; ++i)
            text.append(QChar(char16_t(u'a' + i % 26)));
    } else if (kind == u"short lines") {
        for (int line = 0; text.size() < size; ++line)
            text += u"line "_s + QString::number(line) + u'\n';
    } else {
        // Every kind of line break, blank lines and a lone "\r" before a "\r\n" among them.
        static const QString pieces[] = {u"alpha\r\n"_s,     u"beta\r"_s, u"gamma\n"_s, u"delta\u2028"_s,
                                         u"epsilon\u2029"_s, u"\r\n"_s,   u"\n\r"_s,    u"zeta\r\r\n"_s};
        for (int i = 0; text.size() < size; ++i)
            text += pieces[i % std::size(pieces)];
    }
    return text;
}

// A cursor position never falls between the two halves of a "\r\n" or of a surrogate pair.
bool isCursorPosition(const QString &text, qsizetype position) {
    if (position < 0 || position > text.size()) return false;
    if (position == 0 || position == text.size()) return true;
    const QChar before = text.at(position - 1);
    const QChar after = text.at(position);
    return !(before == u'\r' && after == u'\n') && !(before.isHighSurrogate() && after.isLowSurrogate());
}

// Where two long texts first differ, for a failure message that does not print megabytes.
QString difference(const QString &actual, const QString &expected) {
    if (actual == expected) return {};
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual.at(at) == expected.at(at))
        ++at;
    return u"sizes %1 and %2, first difference at %3: \"%4\" instead of \"%5\""_s.arg(actual.size())
        .arg(expected.size())
        .arg(at)
        .arg(actual.mid(at, 12), expected.mid(at, 12));
}

QKeyCombination standardKey(QKeySequence::StandardKey key) {
    return QKeySequence(key)[0];
}

// A bare view on screen: light grey text on white, so that a selected run painted black is the
// only dark ink in a grab of the window.
struct ViewOnScreen {
    explicit ViewOnScreen(const QString &text, bool readOnly = false) {
        view =
            qobject_cast<ui::DocumentView *>(harness.create(u"DocumentView"_s, {{u"objectName"_s, u"view"_s},
                                                                                {u"x"_s, 20},
                                                                                {u"y"_s, 20},
                                                                                {u"width"_s, 600},
                                                                                {u"height"_s, 300},
                                                                                {u"readOnly"_s, readOnly}}));
        if (!view) return;
        view->setFillColor(Qt::white);
        view->setColor(QColor(0xc8, 0xc8, 0xc8));
        view->setSelectionColor(Qt::white);
        view->setSelectedTextColor(Qt::black);
        view->setText(text);
        view->forceActiveFocus();
    }

    void key(QKeyCombination combination) { harness.key(combination.key(), combination.keyboardModifiers()); }
    void keys(Qt::Key key, int times, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        for (int i = 0; i < times; ++i)
            harness.key(key, modifiers);
    }
    // Wheel notches over the view: positive turns away from the user (towards the start).
    void wheel(int notches) {
        const QPointF centre = view->mapToScene(QPointF(view->width() / 2, view->height() / 2));
        QWheelEvent event(centre, harness.window()->mapToGlobal(centre), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(harness.window(), &event);
    }
    void drag(QPointF from, QPointF to) {
        QTest::mousePress(harness.window(), Qt::LeftButton, Qt::NoModifier, view->mapToScene(from).toPoint());
        QTest::mouseMove(harness.window(), view->mapToScene((from + to) / 2).toPoint());
        QTest::mouseMove(harness.window(), view->mapToScene(to).toPoint());
        QTest::mouseRelease(harness.window(), Qt::LeftButton, Qt::NoModifier, view->mapToScene(to).toPoint());
    }
    // The start of the position's cursor rectangle, halfway down its line: where a click lands on
    // that position.
    [[nodiscard]] QPointF pointAt(int position) const {
        const QRectF r = view->positionToRectangle(position);
        return {r.x(), r.center().y()};
    }
    // For failure messages.
    [[nodiscard]] QString where(int position) const {
        return u"position %1 at y %2 in a view %3 high, scrolled to %4 of %5"_s.arg(position)
            .arg(view->positionToRectangle(position).y())
            .arg(view->height())
            .arg(view->contentY())
            .arg(view->contentHeight());
    }
    [[nodiscard]] bool inView(int position) const {
        const QRectF r = view->positionToRectangle(position);
        return r.top() >= -0.5 && r.bottom() <= view->height() + 0.5;
    }

    // Compares the dark ink in a grab of the view with the boxes that positionToRectangle gives
    // the characters [start, end): every dark pixel lies in one of them and each of them is
    // inked. Answers what does not match, or nothing.
    [[nodiscard]] QString inkMismatch(int start, int end) const {
        const QImage image = harness.window()->grabWindow();
        const qreal ratio = image.devicePixelRatio();
        const qreal advance = QFontMetricsF(view->font()).horizontalAdvance(block);
        QList<QRectF> boxes;
        for (int i = start; i < end; ++i) {
            const QRectF here = view->positionToRectangle(i);
            const QRectF next = view->positionToRectangle(i + 1);
            const qreal right =
                qFuzzyCompare(next.y(), here.y()) && next.x() > here.x() ? next.x() : here.x() + advance;
            boxes.append(view->mapRectToScene(QRectF(here.x(), here.y(), right - here.x(), here.height())));
        }
        QList<int> inked(boxes.size(), 0);
        int stray = 0;
        QPointF firstStray;
        const QRectF area = view->mapRectToScene(view->boundingRect());
        for (int y = int(std::ceil(area.top() * ratio)); y < int(area.bottom() * ratio); ++y) {
            for (int x = int(std::ceil(area.left() * ratio)); x < int(area.right() * ratio); ++x) {
                if (qGray(image.pixel(x, y)) >= 96) continue;
                const QPointF point((x + 0.5) / ratio, (y + 0.5) / ratio);
                bool near = false;
                for (qsizetype k = 0; k < boxes.size(); ++k) {
                    if (boxes[k].contains(point)) ++inked[k];
                    near = near || boxes[k].adjusted(-2, -2, 2, 2).contains(point);
                }
                if (!near && stray++ == 0) firstStray = point;
            }
        }
        if (stray > 0)
            return u"%1 dark pixels outside the run, the first at (%2, %3) in the window"_s.arg(stray)
                .arg(firstStray.x())
                .arg(firstStray.y());
        for (qsizetype k = 0; k < boxes.size(); ++k) {
            if (!area.contains(boxes[k])) return u"character %1 is not in view"_s.arg(start + k);
            if (inked[k] < boxes[k].width() * boxes[k].height() * ratio * ratio / 4)
                return u"character %1 at (%2, %3) is not painted where its rectangle is"_s.arg(start + k)
                    .arg(boxes[k].x())
                    .arg(boxes[k].y());
        }
        return {};
    }

    QmlHarness harness;
    ui::DocumentView *view = nullptr;
};

// A DocumentField between two one-line fields, for focus moves.
struct FieldOnScreen {
    explicit FieldOnScreen(int limit) {
        harness.create(u"OutlinedTextField"_s, {{u"identifier"_s, u"before"_s}, {u"width"_s, 500}});
        field =
            qobject_cast<QQuickItem *>(harness.create(u"DocumentField"_s, {{u"identifier"_s, u"document"_s},
                                                                           {u"label"_s, u"JSON 붙여넣기"_s},
                                                                           {u"limit"_s, limit},
                                                                           {u"width"_s, 500},
                                                                           {u"y"_s, 100}}));
        harness.create(u"OutlinedTextField"_s,
                       {{u"identifier"_s, u"after"_s}, {u"width"_s, 500}, {u"y"_s, 400}});
        view = qobject_cast<ui::DocumentView *>(harness.find(u"document"_s));
        if (view) harness.click(view);
    }

    [[nodiscard]] QString text() const { return view->text(); }

    QmlHarness harness;
    QQuickItem *field = nullptr;
    ui::DocumentView *view = nullptr;
};

} // namespace

// The view that shows and edits whole documents, and the fields built on it, as a user meets them:
// what is painted where after scrolling anywhere in a long text, selections that survive a new
// layout, copies and pastes that lose nothing, cursor moves that never split a character, the
// field's character limit and composition, and what a screen reader gets.
class DocumentViewTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    void showsTheRightTextAfterScrolling_data();
    void showsTheRightTextAfterScrolling();
    void selectionSurvivesRelayout_data();
    void selectionSurvivesRelayout();
    void copyGivesTheSelectedText_data();
    void copyGivesTheSelectedText();
    void pasteKeepsEveryCharacter_data();
    void pasteKeepsEveryCharacter();
    void pastedParagraphSettlesAsOneLayout();
    void cursorMovesStayOnCharacters_data();
    void cursorMovesStayOnCharacters();
    void typingInsertsAtTheCursor_data();
    void typingInsertsAtTheCursor();

    void fieldCutsPasteAtTheLimit_data();
    void fieldCutsPasteAtTheLimit();
    void importFieldTakesWholeDocuments();
    void fullFieldRefusesTyping_data();
    void fullFieldRefusesTyping();
    void compositionMayRunPastTheLimit_data();
    void compositionMayRunPastTheLimit();
    void tabLeavesTheField();
    void undoAndRedoRestorePastes_data();
    void undoAndRedoRestorePastes();
    void disabledFieldIgnoresInput();
    void enterInsertsALineBreak_data();
    void enterInsertsALineBreak();
    void exportTextCopiesTheWholeDocument();
    void screenReadersReadTheText_data();
    void screenReadersReadTheText();
    void screenReadersHearEdits();
    void readOnlyTextShowsKeyboardFocus();
    void dragHeldPastTheEdgeKeepsScrolling();
    void scrollingTellsTheInputMethodWhereTheCaretIs();
    void screenReadersReadByLine_data();
    void screenReadersReadByLine();
};

void DocumentViewTest::showsTheRightTextAfterScrolling_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("how");
    for (const QString &kind : {u"hangul"_s, u"letters"_s, u"short lines"_s, u"line break mix"_s}) {
        for (const QString &place : {u"start"_s, u"middle"_s, u"end"_s}) {
            QStringList ways{u"contentY"_s, u"showPosition"_s, u"wheel"_s};
            if (place != u"middle") ways.append(u"keys"_s);
            for (const QString &how : ways)
                QTest::addRow("%s, %s, %s", qPrintable(kind), qPrintable(place), qPrintable(how))
                    << kind << place << how;
        }
    }
}

// A run of full blocks amid 300,000 characters of light text, scrolled into view from the other
// end of the text, is painted exactly where positionToRectangle says and nothing else is dark.
void DocumentViewTest::showsTheRightTextAfterScrolling() {
    QFETCH(QString, kind);
    QFETCH(QString, place);
    QFETCH(QString, how);
    const QString run = block.repeated(runLength);
    const QString before =
        place == u"start" ? QString() : longText(kind, place == u"middle" ? 150000 : 300000);
    const QString after = place == u"end" ? QString() : longText(kind, place == u"middle" ? 150000 : 300000);
    const QString text = before + run + after;
    const int start = int(before.size());
    const int end = start + runLength;
    ViewOnScreen screen(text);
    QVERIFY(screen.view);
    ui::DocumentView *view = screen.view;
    const bool fromBelow = place == u"start";

    if (how == u"keys") {
        // From the other end with the keyboard, then the run selected with Shift and arrows.
        screen.key(
            standardKey(fromBelow ? QKeySequence::MoveToEndOfDocument : QKeySequence::MoveToStartOfDocument));
        QVERIFY(screen.harness.waitForFrame());
        screen.key(
            standardKey(fromBelow ? QKeySequence::MoveToStartOfDocument : QKeySequence::MoveToEndOfDocument));
        screen.keys(fromBelow ? Qt::Key_Right : Qt::Key_Left, runLength, Qt::ShiftModifier);
    } else {
        view->select(start, end);
        view->setContentY(fromBelow ? view->contentHeight() : 0);
        QVERIFY(screen.harness.waitForFrame());
        QVERIFY(!screen.inView(start) || !screen.inView(end));
        if (how == u"contentY") {
            if (place == u"start") {
                view->setContentY(0);
            } else if (place == u"end") {
                view->setContentY(view->contentHeight());
            } else {
                // The lines above the run have estimated heights until they are laid out, so a
                // move of the scroll bar lands near the run, not exactly on it; the user moves it
                // again.
                for (int round = 0; round < 3 && !(screen.inView(start) && screen.inView(end)); ++round) {
                    view->setContentY(view->contentY() + view->positionToRectangle(start).y() -
                                      view->height() / 2);
                    QVERIFY(screen.harness.waitForFrame());
                }
            }
        } else if (how == u"showPosition") {
            view->showPosition(end);
            view->showPosition(start);
        } else {
            // A few screens away, then notch by notch to the run.
            const qreal away = 3 * view->height();
            view->setContentY(view->contentY() + view->positionToRectangle(start).y() +
                              (fromBelow ? away : -away));
            QVERIFY(screen.harness.waitForFrame());
            for (int notch = 0; notch < 100 && !(screen.inView(start) && screen.inView(end)); ++notch) {
                screen.wheel(fromBelow ? 1 : -1);
                QVERIFY(screen.harness.waitForFrame());
            }
            // On against the end of the text, which holds the run there.
            for (int notch = 0; place != u"middle" && notch < 10; ++notch)
                screen.wheel(fromBelow ? 1 : -1);
        }
    }
    QVERIFY(screen.harness.waitForFrame());

    QCOMPARE(view->selectedText(), run);
    QCOMPARE(view->selectionStart(), start);
    QVERIFY2(screen.inView(start) && screen.inView(end), qPrintable(screen.where(start)));
    for (int i = start; i < end; ++i) {
        const QRectF r = view->positionToRectangle(i);
        QCOMPARE(view->positionAt(r.x() + 1, r.center().y()), i);
    }
    const QString mismatch = screen.inkMismatch(start, end);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    if (place == u"end") {
        QVERIFY(screen.inView(int(text.size()) - 1));
        QVERIFY(screen.inView(int(text.size())));
        QCOMPARE(view->positionAt(view->width() - 1, view->height() - 1), int(text.size()));
    }
    if (place == u"start") QCOMPARE(view->positionAt(0, 0), 0);
}

void DocumentViewTest::selectionSurvivesRelayout_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("change");
    // How far the selection moves with the change.
    QTest::addColumn<int>("shift");
    const QStringList relayouts{u"narrower"_s, u"wider"_s, u"larger font"_s, u"wrap anywhere"_s};
    // Edits far from the selection, and how far each moves it.
    const QList<QPair<QString, int>> edits{
        {u"insert at the start"_s, 5}, {u"remove at the start"_s, -3}, {u"insert at the end"_s, 0}};
    const QList<QPair<QByteArray, QString>> texts = {
        {"letters", longText(u"letters"_s, 12000)},
        {"hangul", longText(u"hangul"_s, 12000)},
        {"line feed inside", QString(2050, u'a') + u'\n' + longText(u"letters"_s, 10000)},
        {"crlf at a chunk's end", QString(2046, u'b') + u"\r\n"_s + longText(u"hangul"_s, 10000)},
        {"emoji", u"x"_s + flag.repeated(3000)},
    };
    for (const auto &[name, text] : texts) {
        const int start = name == "emoji" ? 2041 : 2040;
        for (const QString &change : relayouts)
            QTest::addRow("%s, %s", name.constData(), qPrintable(change))
                << text << start << start + 20 << change << 0;
        if (name != "letters" && name != "crlf at a chunk's end") continue;
        for (const auto &[change, shift] : edits) {
            QTest::addRow("%s, %s", name.constData(), qPrintable(change))
                << text << start << start + 20 << change << shift;
        }
    }
}

// A selection across a chunk border keeps exactly its text through a new layout and an edit far
// from it, and the cursor stays at its end, drawn where its position is.
void DocumentViewTest::selectionSurvivesRelayout() {
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, change);
    QFETCH(int, shift);
    ViewOnScreen screen(text);
    QVERIFY(screen.view);
    ui::DocumentView *view = screen.view;
    view->select(start, end);
    const QString selected = text.mid(start, end - start);
    QCOMPARE(view->selectedText(), selected);
    QCOMPARE(view->cursorPosition(), end);
    QVERIFY(screen.harness.waitForFrame());

    if (change == u"narrower") {
        view->setWidth(260);
    } else if (change == u"wider") {
        view->setWidth(900);
    } else if (change == u"larger font") {
        QFont font = view->font();
        font.setPixelSize(31);
        view->setFont(font);
    } else if (change == u"wrap anywhere") {
        view->setWrapAnywhere(true);
    } else if (change == u"insert at the start") {
        view->insert(0, u"한\r\n글\n"_s);
    } else if (change == u"remove at the start") {
        view->remove(0, 3);
    } else {
        view->insert(view->length(), u"끝\n"_s);
    }
    QVERIFY(screen.harness.waitForFrame());

    QCOMPARE(view->selectedText(), selected);
    QCOMPARE(view->selectionStart(), start + shift);
    QCOMPARE(view->selectionEnd(), end + shift);
    QCOMPARE(view->cursorPosition(), end + shift);
    QCOMPARE(view->cursorRectangle(), view->positionToRectangle(view->cursorPosition()));
    screen.key(standardKey(QKeySequence::Copy));
    QCOMPARE(QGuiApplication::clipboard()->text(), selected);
    // The cursor still moves from where it is.
    screen.harness.key(Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(view->selectionStart(), start + shift);
    QVERIFY(view->selectionEnd() > end + shift);
}

void DocumentViewTest::copyGivesTheSelectedText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("start");
    // Where the selection ends, or -1 for wherever the move ends.
    QTest::addColumn<int>("end");
    const QString letters = longText(u"letters"_s, 12000);
    const QString hangul = longText(u"hangul"_s, 12000);
    const QString lines = QString(2050, u'a') + u"\r\n"_s + longText(u"line break mix"_s, 10000);
    const QString emoji = u"x"_s + family.repeated(1000);
    QTest::newRow("mouse drag, letters") << letters << u"drag"_s << 2040 << 2060;
    QTest::newRow("mouse drag, hangul") << hangul << u"drag"_s << 2040 << 2060;
    QTest::newRow("mouse drag, across a line break") << lines << u"drag"_s << 2040 << 2060;
    QTest::newRow("mouse drag, upwards") << letters << u"drag"_s << 2060 << 2030;
    QTest::newRow("shift and right arrow, letters") << letters << u"shift right"_s << 2040 << 2060;
    QTest::newRow("shift and right arrow, across a line break") << lines << u"shift right"_s << 2040 << 2062;
    QTest::newRow("shift and right arrow, emoji") << emoji << u"shift right"_s << 2014 << 2234;
    QTest::newRow("shift and left arrow, hangul") << hangul << u"shift left"_s << 2060 << 2040;
    QTest::newRow("shift and down arrow, letters") << letters << u"shift down"_s << 2040 << -1;
    QTest::newRow("shift and up arrow, across a line break") << lines << u"shift up"_s << 2060 << -1;
    QTest::newRow("select, letters") << letters << u"select"_s << 2040 << 2060;
    QTest::newRow("select, across a line break") << lines << u"select"_s << 2000 << 2100;
    QTest::newRow("select, many chunks") << hangul << u"select"_s << 100 << 11000;
    QTest::newRow("select all, 2 MiB on one line")
        << longText(u"letters"_s, documentLimit) << u"select all"_s << 0 << int(documentLimit);
    QTest::newRow("select all, 2 MiB of short lines")
        << longText(u"short lines"_s, documentLimit - 20).left(documentLimit) << u"select all"_s << 0 << -1;
}

// Whatever way the selection is made, a copy puts exactly the selected text on the clipboard,
// however many chunks it spans.
void DocumentViewTest::copyGivesTheSelectedText() {
    QFETCH(QString, text);
    QFETCH(QString, how);
    QFETCH(int, start);
    QFETCH(int, end);
    ViewOnScreen screen(text, how == u"drag");
    QVERIFY(screen.view);
    ui::DocumentView *view = screen.view;
    QGuiApplication::clipboard()->setText(u"old"_s);
    if (how == u"drag") {
        view->showPosition(start);
        view->showPosition(end);
        QVERIFY(screen.harness.waitForFrame());
        QVERIFY(screen.inView(start) && screen.inView(end));
        QCOMPARE(view->positionAt(screen.pointAt(start).x(), screen.pointAt(start).y()), start);
        QCOMPARE(view->positionAt(screen.pointAt(end).x(), screen.pointAt(end).y()), end);
        screen.drag(screen.pointAt(start), screen.pointAt(end));
    } else if (how == u"select") {
        view->select(start, end);
    } else if (how == u"select all") {
        screen.key(standardKey(QKeySequence::SelectAll));
    } else {
        view->setCursorPosition(start);
        const Qt::Key key = how == u"shift right"  ? Qt::Key_Right
                            : how == u"shift left" ? Qt::Key_Left
                            : how == u"shift down" ? Qt::Key_Down
                                                   : Qt::Key_Up;
        const int presses = how == u"shift down" || how == u"shift up" ? 3 : 20;
        screen.keys(key, presses, Qt::ShiftModifier);
    }
    screen.key(standardKey(QKeySequence::Copy));

    const int from = std::min(start, end < 0 ? view->cursorPosition() : end);
    const int to = std::max(start, end < 0 ? view->cursorPosition() : end);
    if (end < 0) QVERIFY(view->cursorPosition() != start);
    QCOMPARE(view->selectionStart(), from);
    QCOMPARE(view->selectionEnd(), to);
    const QString copied = QGuiApplication::clipboard()->text();
    QVERIFY2(copied == text.mid(from, to - from), qPrintable(difference(copied, text.mid(from, to - from))));
    QCOMPARE(view->text().size(), text.size());
}

void DocumentViewTest::pasteKeepsEveryCharacter_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("2 MiB of ASCII on one line") << longText(u"letters"_s, documentLimit);
    QTest::newRow("2 MiB of hangul") << longText(u"hangul"_s, documentLimit);
    QTest::newRow("emoji and joined sequences")
        << (family + u"\U0001F44D\U0001F3FD"_s + flag + u"\U0001F3F3\uFE0F\u200D\U0001F308x"_s)
               .repeated(20000);
    QTest::newRow("combining marks")
        << (u"e\u0301\u0323"_s + u"\u1100\u1161\u11A8"_s + u"a\u20DD"_s).repeated(30000);
    const QString lone = QString(QChar(0xD800)) + u"a"_s + QChar(0xDC00) + u"b"_s + QChar(0xDC00) +
                         QChar(0xD800) + u"\U0001F600"_s + QChar(0xD83D);
    QTest::newRow("lone surrogates") << lone.repeated(20000);
    QTest::newRow("line breaks of every kind")
        << (u"a\r\nb\rc\nd\r\n\r\n\u2028e\u2029\n\r"_s).repeated(20000);
    QTest::newRow("control characters and tabs")
        << (u"a\tb\u0000c\u0007d\u000Be\u000Cf\u0085"_s).repeated(20000);
}

// Whatever is pasted is what the view holds, and Select All with Copy gives it back unchanged.
void DocumentViewTest::pasteKeepsEveryCharacter() {
    QFETCH(QString, text);
    ViewOnScreen screen{QString()};
    QVERIFY(screen.view);
    screen.harness.paste(text);
    QVERIFY2(screen.view->text() == text, qPrintable(difference(screen.view->text(), text)));
    QCOMPARE(screen.view->cursorPosition(), int(text.size()));
    QVERIFY(screen.harness.waitForFrame());
    QVERIFY(screen.inView(int(text.size())));
    QGuiApplication::clipboard()->clear();
    screen.key(standardKey(QKeySequence::SelectAll));
    screen.key(standardKey(QKeySequence::Copy));
    const QString copied = QGuiApplication::clipboard()->text();
    QVERIFY2(copied == text, qPrintable(difference(copied, text)));
}

// A paste leaves the caret at the end of a paragraph of many chunks, which are placed from a guess
// near the end at first; between the frames that follow, the view places them from the start, and
// the lines at the end come to be those of one layout of the paragraph. Lines of one repeated
// letter hold the same number each, so wrapping from the guess never meets the true lines again.
void DocumentViewTest::pastedParagraphSettlesAsOneLayout() {
    const QString text(60000, u'x');
    ViewOnScreen screen{QString()};
    QVERIFY(screen.view);
    screen.harness.paste(text);
    QVERIFY(screen.harness.waitForFrame());
    QVERIFY(screen.inView(int(text.size())));

    QTextLayout layout(text, screen.view->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<int> expected;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(screen.view->width());
        if (line.textStart() >= text.size() - 3000) expected.append(line.textStart());
    }
    layout.endLayout();
    QVERIFY(expected.size() > 2);
    const auto linesAtTheEnd = [&] {
        QList<int> starts;
        for (int position = expected.first(); position < text.size();) {
            starts.append(position);
            const int end = screen.view->lineAround(position).second;
            if (end <= position) break;
            position = end;
        }
        return starts;
    };
    // Reading the lines places their chunks too; the view follows on its next settling step.
    for (int frame = 0; frame < 300 && (linesAtTheEnd() != expected || !screen.inView(int(text.size())));
         ++frame)
        QVERIFY(screen.harness.waitForFrame());
    QCOMPARE(linesAtTheEnd(), expected);
    QVERIFY(screen.inView(int(text.size())));
    // Once settled, what is on screen is what drawing it afresh shows: no step, and no reading of
    // lines between steps, left an image behind that the lines no longer match.
    QTest::qWait(1000);
    const QImage shown = screen.harness.window()->grabWindow();
    screen.view->update();
    QVERIFY(screen.harness.waitForFrame());
    QCOMPARE(screen.harness.window()->grabWindow(), shown);
}

void DocumentViewTest::cursorMovesStayOnCharacters_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("line breaks of every kind") << u"a\r\nb\rc\nd\r\n\r\n"_s;
    QTest::newRow("separators") << u"\r\n\u2028x\u2029\r\r\n\n"_s;
    QTest::newRow("emoji and joined sequences")
        << family + u"x"_s + flag + u"\U0001F44D\U0001F3FD\r\n"_s + family;
    QTest::newRow("combining marks") << u"e\u0301\u0323x\u1100\u1161\u11A8\na\u20DD"_s;
    QTest::newRow("lone surrogates") << QString(QChar(0xD800)) + u"a"_s + QChar(0xDC00) + u"\r\n"_s +
                                            QChar(0xDC00) + QChar(0xD800) + u"\U0001F600"_s + QChar(0xD83D);
    // Long enough for several chunks, so that moves cross chunk borders.
    // The second chunk's first line is longer than the first chunk's last line.
    QTest::newRow("paragraph split between chunks") << QString(2132, u'k');
    QTest::newRow("long lines with crlf")
        << (QString(1500, u'k') + u"\r\n"_s + flag.repeated(400)).repeated(2);
}

// Right, Left, End, Home, Down and Up stop only between user-perceived characters, never inside a
// "\r\n" or a surrogate pair, and reach both ends of the text.
void DocumentViewTest::cursorMovesStayOnCharacters() {
    QFETCH(QString, text);
    ViewOnScreen screen(text);
    QVERIFY(screen.view);
    ui::DocumentView *view = screen.view;
    QList<int> boundaries;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = 0; at >= 0; at = graphemes.toNextBoundary())
        boundaries.append(int(at));

    const auto walk = [&](Qt::Key key, int from, int to) {
        view->setCursorPosition(from);
        QList<int> stops{view->cursorPosition()};
        for (qsizetype i = 0; i <= text.size() && stops.last() != to; ++i) {
            screen.harness.key(key);
            const int position = view->cursorPosition();
            if (position == stops.last()) break;
            stops.append(position);
        }
        return stops;
    };
    const QList<int> right = walk(Qt::Key_Right, 0, int(text.size()));
    QCOMPARE(right, boundaries);
    QList<int> left = walk(Qt::Key_Left, int(text.size()), 0);
    std::reverse(left.begin(), left.end());
    QCOMPARE(left, boundaries);

    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up}) {
        const bool down = key == Qt::Key_Down;
        const QList<int> stops = walk(key, down ? 0 : int(text.size()), down ? int(text.size()) : 0);
        for (const int stop : stops)
            QVERIFY2(isCursorPosition(text, stop), qPrintable(QString::number(stop)));
        // Down stops on the last line and Up on the first, as in a text document: there the key
        // has nowhere to go.
        const int end = down ? int(text.size()) : 0;
        QCOMPARE(view->positionToRectangle(stops.last()).y(), view->positionToRectangle(end).y());
        QVERIFY(stops.size() > 1 || text.isEmpty());
    }
    // Home and End from every character of a short text, from some of a long one.
    const qsizetype step = std::max<qsizetype>(1, boundaries.size() / 200);
    for (qsizetype b = 0; b < boundaries.size(); b += step) {
        const int position = boundaries[b];
        for (const Qt::Key key : {Qt::Key_End, Qt::Key_Home}) {
            view->setCursorPosition(position);
            screen.harness.key(key);
            const int stop = view->cursorPosition();
            QVERIFY2(isCursorPosition(text, stop), qPrintable(u"%1 from %2"_s.arg(stop).arg(position)));
            QVERIFY2(key == Qt::Key_End ? stop >= position : stop <= position,
                     qPrintable(u"%1 from %2"_s.arg(stop).arg(position)));
        }
    }
    // A position asked for inside a pair or a "\r\n" moves to a character's edge.
    for (int position = 0; position <= text.size(); ++position) {
        view->setCursorPosition(position);
        QVERIFY2(isCursorPosition(text, view->cursorPosition()), qPrintable(QString::number(position)));
    }
}

void DocumentViewTest::typingInsertsAtTheCursor_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("place");
    QTest::addColumn<int>("at");
    const QString oneLine = longText(u"letters"_s, documentLimit);
    const QString lines = longText(u"line break mix"_s, documentLimit + 20).left(documentLimit);
    QTest::newRow("start, one line") << oneLine << u"start"_s << 0;
    QTest::newRow("middle, one line") << oneLine << u"middle"_s << int(documentLimit / 2);
    QTest::newRow("end, one line") << oneLine << u"end"_s << int(documentLimit);
    QTest::newRow("start, line breaks") << lines << u"start"_s << 0;
    QTest::newRow("middle, line breaks") << lines << u"middle"_s << int(documentLimit / 2 + 1);
    QTest::newRow("end, line breaks") << lines << u"end"_s << int(documentLimit);
}

// In a 2 MiB text, typing goes exactly where the cursor is and that place stays in view.
void DocumentViewTest::typingInsertsAtTheCursor() {
    QFETCH(QString, text);
    QFETCH(QString, place);
    QFETCH(int, at);
    QVERIFY(isCursorPosition(text, at));
    ViewOnScreen screen(text);
    QVERIFY(screen.view);
    if (place == u"start") {
        screen.key(standardKey(QKeySequence::MoveToEndOfDocument));
        screen.key(standardKey(QKeySequence::MoveToStartOfDocument));
    } else if (place == u"end") {
        screen.key(standardKey(QKeySequence::MoveToEndOfDocument));
    } else {
        screen.view->setCursorPosition(at);
    }
    QCOMPARE(screen.view->cursorPosition(), at);
    screen.harness.type(u"한글 x"_s);
    const QString expected = text.left(at) + u"한글 x"_s + text.mid(at);
    QVERIFY2(screen.view->text() == expected, qPrintable(difference(screen.view->text(), expected)));
    QCOMPARE(screen.view->cursorPosition(), at + 4);
    QVERIFY(screen.harness.waitForFrame());
    QVERIFY2(screen.inView(at + 4), qPrintable(screen.where(at + 4)));
    QCOMPARE(screen.view->cursorRectangle(), screen.view->positionToRectangle(at + 4));
}

void DocumentViewTest::fieldCutsPasteAtTheLimit_data() {
    QTest::addColumn<QString>("before");
    // Where the paste goes: Right presses from the start, or -1 for the end.
    QTest::addColumn<int>("rights");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("expected");
    const QString accent = u"e\u0301"_s;
    const QString syllable = u"\u1100\u1161\u11A8"_s;
    QTest::newRow("family emoji") << QString() << -1 << family.repeated(12) << family.repeated(10);
    QTest::newRow("flags") << QString() << -1 << flag.repeated(11) << flag.repeated(10);
    QTest::newRow("combining accents") << QString() << -1 << accent.repeated(15) << accent.repeated(10);
    QTest::newRow("conjoining jamo") << QString() << -1 << syllable.repeated(12) << syllable.repeated(10);
    QTest::newRow("crlf counts once")
        << QString() << -1 << u"ab\r\ncd"_s.repeated(3) << u"ab\r\ncd"_s.repeated(2);
    QTest::newRow("after text, hangul")
        << u"가"_s << -1 << u"나다라마바사아자차카타"_s << u"가나다라마바사아자차"_s;
    QTest::newRow("into the middle") << u"abcdefgh"_s << 4 << family + u"XYZ"_s
                                     << u"abcd"_s + family + u"Xefgh"_s;
    QTest::newRow("fits exactly") << u"abc"_s << -1 << accent.repeated(7) << u"abc"_s + accent.repeated(7);
}

// A paste past the limit keeps the first user-perceived characters that fit and cuts at a
// character boundary, never inside an emoji, a pair or an accented letter.
void DocumentViewTest::fieldCutsPasteAtTheLimit() {
    QFETCH(QString, before);
    QFETCH(int, rights);
    QFETCH(QString, pasted);
    QFETCH(QString, expected);
    FieldOnScreen screen(10);
    QVERIFY(screen.view);
    QVERIFY(screen.view->hasActiveFocus());
    QSignalSpy edited(screen.field, SIGNAL(edited(QString)));
    if (!before.isEmpty()) screen.harness.paste(before);
    if (rights >= 0) {
        screen.harness.key(Qt::Key_Home);
        for (int i = 0; i < rights; ++i)
            screen.harness.key(Qt::Key_Right);
    }
    screen.harness.paste(pasted);
    QCOMPARE(screen.text(), expected);
    QVERIFY(!edited.isEmpty());
    QCOMPARE(edited.last().first().toString(), expected);
    QCOMPARE(screen.field->property("count").toInt(), 10);
}

// The import dialog's field takes a whole 2 MiB document and cuts what goes past it; the dialog
// holds the same text.
void DocumentViewTest::importFieldTakesWholeDocuments() {
    AnswerGate gate;
    std::unique_ptr<ui::ImportDialog> dialog(
        new ui::ImportDialog([&gate](notes::NoteList) { return gate.wait(); }));
    QmlHarness harness;
    QObject *view = harness.create(u"ImportDialogView"_s, {{u"dialog"_s, QVariant::fromValue(dialog.get())}});
    QVERIFY(view);
    QMetaObject::invokeMethod(view, "open");
    QTRY_VERIFY(view->property("opened").toBool());
    auto *input = qobject_cast<ui::DocumentView *>(harness.find(u"import-json"_s));
    QVERIFY(input);
    harness.click(input);
    QVERIFY(input->hasActiveFocus());

    const QString document = longText(u"letters"_s, documentLimit + 100);
    harness.paste(document);
    const QString kept = document.left(documentLimit);
    QVERIFY2(input->text() == kept, qPrintable(difference(input->text(), kept)));
    QVERIFY2(dialog->text() == kept, qPrintable(difference(dialog->text(), kept)));

    // Full: typed characters and a line break are refused wherever the cursor is.
    harness.type(u"z"_s);
    harness.key(Qt::Key_Return);
    harness.key(Qt::Key_Home, Qt::ControlModifier);
    harness.type(u"한"_s);
    QVERIFY2(input->text() == kept, qPrintable(difference(input->text(), kept)));
    QCOMPARE(dialog->text().size(), documentLimit);

    // One character out makes room for exactly one.
    harness.key(Qt::Key_Delete);
    harness.type(u"한글"_s);
    const QString edited = u"한"_s + kept.mid(1);
    QVERIFY2(input->text() == edited, qPrintable(difference(input->text(), edited)));
    QVERIFY2(dialog->text() == edited, qPrintable(difference(dialog->text(), edited)));
}

void DocumentViewTest::fullFieldRefusesTyping_data() {
    QTest::addColumn<QString>("full");
    QTest::addColumn<int>("rights");
    QTest::addColumn<QString>("input");
    const QString ten = u"한글"_s + family + u"abcdefg"_s;
    QTest::newRow("letter at the end") << ten << -1 << u"x"_s;
    QTest::newRow("letter at the start") << ten << 0 << u"x"_s;
    // Typed one code point at a time, where none of them joins a character already there (a
    // joiner typed after an emoji would, and the count would rightly stay the same).
    QTest::newRow("emoji at the start") << ten << 0 << family;
    QTest::newRow("flag in the middle") << ten << 2 << flag;
    QTest::newRow("enter at the end") << ten << -1 << u"enter"_s;
    QTest::newRow("commit without composing") << ten << 2 << u"commit"_s;
}

// A field holding as many characters as its limit changes neither its text nor its cursor for
// typing, a line break or a committed syllable.
void DocumentViewTest::fullFieldRefusesTyping() {
    QFETCH(QString, full);
    QFETCH(int, rights);
    QFETCH(QString, input);
    FieldOnScreen screen(10);
    QVERIFY(screen.view);
    screen.harness.paste(full);
    QCOMPARE(screen.text(), full);
    if (rights >= 0) {
        screen.harness.key(Qt::Key_Home);
        for (int i = 0; i < rights; ++i)
            screen.harness.key(Qt::Key_Right);
    }
    const int cursor = screen.view->cursorPosition();
    if (input == u"enter")
        screen.harness.key(Qt::Key_Return);
    else if (input == u"commit")
        QmlHarness::commit(screen.view, u"한"_s);
    else
        screen.harness.type(input);
    QCOMPARE(screen.text(), full);
    QCOMPARE(screen.view->cursorPosition(), cursor);
}

void DocumentViewTest::compositionMayRunPastTheLimit_data() {
    // Steps: "p:x" pre-edit x; "c:x" commit x; "c:x|y" commit x and go on composing y; "blur" the
    // focus moves to the next field.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("whileComposing");
    QTest::addColumn<QString>("expected");
    // What one Undo then shows: never a syllable that the limit refused.
    QTest::addColumn<QString>("afterUndo");
    QTest::newRow("two syllables that fit keep their order")
        << u"abc"_s << QStringList{u"p:ㅎ"_s, u"p:하"_s, u"c:한|ㄱ"_s, u"p:그"_s, u"c:글"_s} << u"abc한"_s
        << u"abc한글"_s << u"abc한"_s;
    QTest::newRow("composition past the limit is cut when it ends")
        << u"abcd"_s << QStringList{u"p:하"_s, u"c:한|ㄱ"_s, u"c:글|ㅁ"_s, u"c:메"_s} << u"abcd한글"_s
        << u"abcd한"_s << u"abcd"_s;
    QTest::newRow("composition refused whole when it ends")
        << u"abcde"_s << QStringList{u"p:하"_s, u"c:한|ㄱ"_s, u"c:글"_s} << u"abcde한"_s << u"abcde"_s
        << u""_s;
    QTest::newRow("commit caused by leaving the field")
        << u"abc"_s << QStringList{u"p:하"_s, u"p:한"_s, u"blur"_s, u"c:한"_s} << u"abc"_s << u"abc한"_s
        << u"abc"_s;
    QTest::newRow("commit on leaving a full field is refused")
        << u"abcde"_s << QStringList{u"p:하"_s, u"blur"_s, u"c:하"_s} << u"abcde"_s << u"abcde"_s << u""_s;
}

// Hangul composition shows its syllable as pre-edit text, may run past the limit while it lasts,
// is cut when it ends, and a commit that arrives after the focus left still lands in the field.
// Undo then takes back what the user saw, the cut syllables and all.
void DocumentViewTest::compositionMayRunPastTheLimit() {
    QFETCH(QString, before);
    QFETCH(QStringList, steps);
    QFETCH(QString, whileComposing);
    QFETCH(QString, expected);
    QFETCH(QString, afterUndo);
    FieldOnScreen screen(5);
    QVERIFY(screen.view);
    ui::DocumentView *view = screen.view;
    screen.harness.type(before);
    QSignalSpy edited(screen.field, SIGNAL(edited(QString)));
    bool sawComposingText = false;
    for (const QString &step : steps) {
        if (step == u"blur") {
            screen.harness.click(screen.harness.find(u"after"_s));
            QVERIFY(!view->hasActiveFocus());
            continue;
        }
        const QString argument = step.mid(2);
        const QString preedit = step.startsWith(u"p:") ? argument : argument.section(u'|', 1, 1);
        if (step.startsWith(u"p:"))
            QmlHarness::preedit(view, argument);
        else
            QmlHarness::commit(view, argument.section(u'|', 0, 0), preedit);
        QCOMPARE(view->preeditText(), preedit);
        QCOMPARE(view->inputMethodComposing(), !preedit.isEmpty());
        if (view->inputMethodComposing())
            sawComposingText = sawComposingText || view->text() == whileComposing;
    }
    QVERIFY(sawComposingText);
    QVERIFY(!view->inputMethodComposing());
    QCOMPARE(view->text(), expected);
    if (expected != before) {
        QVERIFY(!edited.isEmpty());
        QCOMPARE(edited.last().first().toString(), expected);
    }
    view->forceActiveFocus();
    view->undo();
    QCOMPARE(view->text(), afterUndo);
}

// Tab and Backtab leave the field for the next and the previous control without typing a tab.
void DocumentViewTest::tabLeavesTheField() {
    FieldOnScreen screen(-1);
    QVERIFY(screen.view);
    screen.harness.type(u"본문"_s);
    screen.harness.key(Qt::Key_Tab);
    QTRY_VERIFY(screen.harness.find(u"after"_s)->hasActiveFocus());
    screen.harness.key(Qt::Key_Backtab);
    QTRY_VERIFY(screen.view->hasActiveFocus());
    screen.harness.key(Qt::Key_Backtab);
    QTRY_VERIFY(screen.harness.find(u"before"_s)->hasActiveFocus());
    QCOMPARE(screen.text(), u"본문"_s);
}

void DocumentViewTest::undoAndRedoRestorePastes_data() {
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("afterPaste");
    // Where the cursor is after the undo: where the paste was, or after what it restored.
    QTest::addColumn<int>("cursorAfterUndo");
    QTest::addColumn<bool>("atStart");
    QTest::newRow("paste") << -1 << u"abc"_s << false << u"X\r\nY"_s << u"abcX\r\nY"_s << 3 << false;
    QTest::newRow("paste that was cut")
        << 5 << u"abc"_s << false << family + u"한글"_s << u"abc"_s + family + u"한"_s << 3 << false;
    QTest::newRow("paste over a selection") << -1 << u"abcdef"_s << true << u"Q"_s << u"Q"_s << 6 << false;
    QTest::newRow("paste at the start") << -1 << u"abc"_s << false << u"xy"_s << u"xyabc"_s << 0 << true;
    QTest::newRow("long paste") << documentLimit << u"abc"_s << false << longText(u"hangul"_s, 300000)
                                << u"abc"_s + longText(u"hangul"_s, 300000) << 3 << false;
}

// Undo takes a paste back exactly, what a limit cut from it included, and puts the cursor where the
// paste was (also at the very start, where TextEdit leaves it inside the restored text); redo brings
// back what the field showed after it.
void DocumentViewTest::undoAndRedoRestorePastes() {
    QFETCH(int, limit);
    QFETCH(QString, typed);
    QFETCH(bool, selectAll);
    QFETCH(QString, pasted);
    QFETCH(QString, afterPaste);
    QFETCH(int, cursorAfterUndo);
    QFETCH(bool, atStart);
    FieldOnScreen screen(limit);
    QVERIFY(screen.view);
    QSignalSpy edited(screen.field, SIGNAL(edited(QString)));
    screen.harness.type(typed);
    if (selectAll) screen.harness.key(Qt::Key_A, Qt::ControlModifier);
    if (atStart) screen.harness.key(Qt::Key_Home, Qt::ControlModifier);
    screen.harness.paste(pasted);
    QVERIFY2(screen.text() == afterPaste, qPrintable(difference(screen.text(), afterPaste)));

    const QKeyCombination undo = standardKey(QKeySequence::Undo);
    const QKeyCombination redo = standardKey(QKeySequence::Redo);
    screen.harness.key(undo.key(), undo.keyboardModifiers());
    QCOMPARE(screen.text(), typed);
    QCOMPARE(screen.view->cursorPosition(), cursorAfterUndo);
    QCOMPARE(edited.last().first().toString(), typed);
    screen.harness.key(redo.key(), redo.keyboardModifiers());
    QVERIFY2(screen.text() == afterPaste, qPrintable(difference(screen.text(), afterPaste)));
    QVERIFY(edited.last().first().toString() == afterPaste);
    screen.harness.key(undo.key(), undo.keyboardModifiers());
    screen.harness.key(undo.key(), undo.keyboardModifiers());
    QCOMPARE(screen.text(), QString());
}

// A disabled field takes no typing, no paste and no input-method text.
void DocumentViewTest::disabledFieldIgnoresInput() {
    FieldOnScreen screen(-1);
    QVERIFY(screen.view);
    screen.harness.type(u"abc"_s);
    screen.field->setEnabled(false);
    QVERIFY(!screen.view->hasActiveFocus());
    screen.view->forceActiveFocus();
    screen.harness.type(u"x"_s);
    screen.harness.paste(u"pasted"_s);
    screen.harness.key(Qt::Key_Backspace);
    QmlHarness::preedit(screen.view, u"하"_s);
    QmlHarness::commit(screen.view, u"한"_s);
    QCOMPARE(screen.text(), u"abc"_s);
    QCOMPARE(screen.view->preeditText(), QString());
}

void DocumentViewTest::enterInsertsALineBreak_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("return") << int(Qt::Key_Return);
    QTest::newRow("keypad enter") << int(Qt::Key_Enter);
}

void DocumentViewTest::enterInsertsALineBreak() {
    QFETCH(int, key);
    FieldOnScreen screen(-1);
    QVERIFY(screen.view);
    QSignalSpy edited(screen.field, SIGNAL(edited(QString)));
    screen.harness.type(u"첫 줄"_s);
    screen.harness.key(Qt::Key(key));
    screen.harness.type(u"둘째"_s);
    QCOMPARE(screen.text(), u"첫 줄\n둘째"_s);
    QCOMPARE(edited.last().first().toString(), u"첫 줄\n둘째"_s);
    QVERIFY(screen.view->hasActiveFocus());
}

// The export dialog's text: read-only, 12 px, and Select All with Copy gives the whole document.
void DocumentViewTest::exportTextCopiesTheWholeDocument() {
    AnswerGate gate;
    const QString document = longText(u"short lines"_s, 400000);
    std::unique_ptr<ui::ExportDialog> dialog(
        new ui::ExportDialog(document, [&gate](QString) { return gate.wait(); }));
    QmlHarness harness;
    QObject *view = harness.create(u"ExportDialogView"_s, {{u"dialog"_s, QVariant::fromValue(dialog.get())}});
    QVERIFY(view);
    QMetaObject::invokeMethod(view, "open");
    QTRY_VERIFY(view->property("opened").toBool());
    auto *text = qobject_cast<ui::DocumentView *>(harness.find(u"export-json"_s));
    QVERIFY(text);
    QVERIFY(text->readOnly());
    QCOMPARE(text->font().pixelSize(), 12);
    QVERIFY(text->text() == document);
    harness.click(text);
    QVERIFY(text->hasActiveFocus());
    harness.type(u"x"_s);
    QVERIFY(text->text() == document);
    QGuiApplication::clipboard()->clear();
    harness.key(standardKey(QKeySequence::SelectAll).key(),
                standardKey(QKeySequence::SelectAll).keyboardModifiers());
    harness.key(standardKey(QKeySequence::Copy).key(), standardKey(QKeySequence::Copy).keyboardModifiers());
    const QString copied = QGuiApplication::clipboard()->text();
    QVERIFY2(copied == document, qPrintable(difference(copied, document)));
}

void DocumentViewTest::screenReadersReadTheText_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("field") << u"DocumentField"_s << u"JSON 붙여넣기"_s << u"{\"notes\": []}\n둘째 줄"_s;
    QTest::newRow("read-only text") << u"DocumentText"_s << u"JSON 내보내기"_s
                                    << u"{\"schemaVersion\": 1}\r\n끝"_s;
}

// A screen reader finds the view as editable text named by its label, with its content readable.
void DocumentViewTest::screenReadersReadTheText() {
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QmlHarness harness;
    const QString nameProperty = type == u"DocumentField" ? u"label"_s : u"accessibleName"_s;
    QVERIFY(harness.create(type, {{u"identifier"_s, u"document"_s},
                                  {nameProperty, name},
                                  {u"text"_s, text},
                                  {u"width"_s, 400},
                                  {u"height"_s, 200}}));
    QQuickItem *view = harness.find(u"document"_s);
    QVERIFY(view);
    QCOMPARE(view->property("text").toString(), text);
    QVERIFY(harness.waitForFrame());
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(view);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->state().readOnly, type == u"DocumentText");
    QCOMPARE(accessible->text(QAccessible::Value), text);
    QAccessibleTextInterface *content = accessible->textInterface();
    QVERIFY2(content, "no text interface");
    QCOMPARE(content->characterCount(), int(text.size()));
    QCOMPARE(content->text(0, content->characterCount()), text);
}

namespace {

// What a screen reader's bridge is told, as the bridge gets it.
struct HeardEvent {
    QAccessible::Event type;
    int position = -1;
    QString text;
};
QList<HeardEvent> heard;

void hear(QAccessibleEvent *event) {
    HeardEvent entry{event->type(), -1, QString()};
    if (event->type() == QAccessible::TextInserted) {
        auto *inserted = static_cast<QAccessibleTextInsertEvent *>(event);
        entry.position = inserted->changePosition();
        entry.text = inserted->textInserted();
    } else if (event->type() == QAccessible::TextRemoved) {
        auto *removed = static_cast<QAccessibleTextRemoveEvent *>(event);
        entry.position = removed->changePosition();
        entry.text = removed->textRemoved();
    } else if (event->type() == QAccessible::TextCaretMoved) {
        entry.position = static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition();
    }
    heard.append(entry);
}

QList<HeardEvent> heardOf(QAccessible::Event type) {
    QList<HeardEvent> out;
    std::copy_if(heard.begin(), heard.end(), std::back_inserter(out),
                 [type](const HeardEvent &event) { return event.type == type; });
    return out;
}

} // namespace

// Typing, deleting and moving are told to the screen reader as they happen, so that it can echo a
// committed syllable and read the character the caret moved over.
void DocumentViewTest::screenReadersHearEdits() {
    FieldOnScreen screen(-1);
    QVERIFY(screen.view);
    // As when a screen reader is running: events reach the bridge, here the handler.
    QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(platform);
    platform->setActive(true);
    QAccessible::installUpdateHandler(hear);
    const auto restore = qScopeGuard([platform] {
        QAccessible::installUpdateHandler(nullptr);
        platform->setActive(false);
    });
    heard.clear();
    screen.harness.type(u"ab"_s);
    QmlHarness::preedit(screen.view, u"하"_s);
    QmlHarness::commit(screen.view, u"한"_s);
    screen.harness.key(Qt::Key_Backspace);
    screen.harness.key(Qt::Key_Left);

    const QList<HeardEvent> inserted = heardOf(QAccessible::TextInserted);
    QCOMPARE(inserted.size(), 3);
    QCOMPARE(inserted[0].text, u"a"_s);
    QCOMPARE(inserted[1].position, 1);
    QCOMPARE(inserted[2].text, u"한"_s);
    QCOMPARE(inserted[2].position, 2);
    const QList<HeardEvent> removed = heardOf(QAccessible::TextRemoved);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed[0].text, u"한"_s);
    QCOMPARE(removed[0].position, 2);
    const QList<HeardEvent> caret = heardOf(QAccessible::TextCaretMoved);
    QVERIFY(!caret.isEmpty());
    QCOMPARE(caret.last().position, 1);
}

void DocumentViewTest::screenReadersReadByLine_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("one-line document") << longText(u"hangul"_s, 2097152);
    QTest::newRow("short lines") << longText(u"short lines"_s, 200000);
}

// A screen reader reads the view line by line as it shows it: the line at the caret is one visual
// line, never the whole paragraph (for a one-line document, the whole document), and a character
// is where the view draws it.
void DocumentViewTest::screenReadersReadByLine() {
    QFETCH(QString, text);
    ViewOnScreen screen(text);
    QVERIFY(screen.view);
    const int middle = int(text.size() / 2);
    screen.view->setCursorPosition(middle);
    QVERIFY(screen.harness.waitForFrame());
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(screen.view);
    QVERIFY(accessible);
    QAccessibleTextInterface *content = accessible->textInterface();
    QVERIFY(content);
    int start = -1;
    int end = -1;
    const QString line = content->textAtOffset(middle, QAccessible::LineBoundary, &start, &end);
    QVERIFY2(start <= middle && middle < end, qPrintable(u"line [%1, %2)"_s.arg(start).arg(end)));
    QCOMPARE(line, text.mid(start, end - start));
    const QRectF first = screen.view->positionToRectangle(start);
    const QRectF last = screen.view->positionToRectangle(end - 1);
    QCOMPARE(last.y(), first.y());
    QVERIFY(!qFuzzyCompare(screen.view->positionToRectangle(end).y() + 1, first.y() + 1) ||
            end == text.size());
    // The next line starts where this one ends.
    int nextStart = -1;
    int nextEnd = -1;
    content->textAfterOffset(middle, QAccessible::LineBoundary, &nextStart, &nextEnd);
    QCOMPARE(nextStart, end);
    // A character's rectangle on screen, and the offset at its middle.
    const QRect box = content->characterRect(middle);
    QVERIFY(box.isValid());
    QCOMPARE(content->offsetAtPoint(box.center()), middle);
    int wordStart = -1;
    int wordEnd = -1;
    content->textAtOffset(middle, QAccessible::WordBoundary, &wordStart, &wordEnd);
    QVERIFY(wordStart <= middle && middle <= wordEnd && wordEnd - wordStart <= 2048);
}

// Reached with Tab, the read-only export text shows the focus ring and its caret, and the arrow
// keys move that caret (and scroll); a click gives it the focus without the ring.
void DocumentViewTest::readOnlyTextShowsKeyboardFocus() {
    QmlHarness harness;
    harness.create(u"OutlinedTextField"_s, {{u"identifier"_s, u"before"_s}, {u"width"_s, 400}});
    QVERIFY(harness.create(u"DocumentText"_s, {{u"identifier"_s, u"document"_s},
                                               {u"accessibleName"_s, u"JSON 내보내기"_s},
                                               {u"text"_s, longText(u"short lines"_s, 20000)},
                                               {u"y"_s, 100},
                                               {u"width"_s, 400},
                                               {u"height"_s, 200}}));
    auto *view = qobject_cast<ui::DocumentView *>(harness.find(u"document"_s));
    QVERIFY(view);
    harness.click(harness.find(u"before"_s));
    harness.key(Qt::Key_Tab);
    QVERIFY(view->hasActiveFocus());
    QVERIFY(view->property("visualFocus").toBool());
    QVERIFY(view->cursorVisible());
    QQuickItem *ring = nullptr;
    for (QQuickItem *item : view->parentItem()->childItems()) {
        if (QString::fromUtf8(item->metaObject()->className()).startsWith(u"FocusRing")) ring = item;
    }
    QVERIFY2(ring, "the text has no focus ring");
    QVERIFY(ring->isVisible());
    for (int i = 0; i < 30; ++i)
        harness.key(Qt::Key_Down);
    QVERIFY(view->cursorPosition() > 0);
    QVERIFY(view->contentY() > 0);
    harness.click(view);
    QVERIFY(view->hasActiveFocus());
    QVERIFY(!view->property("visualFocus").toBool());
    QVERIFY(!ring->isVisible());
}

// A selection dragged past the bottom edge goes on growing, and the text on scrolling, while the
// pointer is held still there; it stops when the button is released.
void DocumentViewTest::dragHeldPastTheEdgeKeepsScrolling() {
    ViewOnScreen screen(longText(u"short lines"_s, 20000));
    QVERIFY(screen.view);
    QWindow *window = screen.harness.window();
    const QPoint inside = screen.view->mapToScene(QPointF(10, 10)).toPoint();
    const QPoint below = screen.view->mapToScene(QPointF(10, screen.view->height() + 30)).toPoint();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inside);
    QTest::mouseMove(window, below);
    const qreal first = screen.view->contentY();
    const int firstEnd = screen.view->selectionEnd();
    QTRY_VERIFY(screen.view->contentY() > first + 5 * screen.view->lineSpacing());
    QVERIFY(screen.view->selectionEnd() > firstEnd);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, below);
    const qreal released = screen.view->contentY();
    QTest::qWait(200);
    QCOMPARE(screen.view->contentY(), released);
}

// While a syllable is being composed, scrolling the text moves the caret on the screen: the input
// method hears of it, so that its candidate window follows.
void DocumentViewTest::scrollingTellsTheInputMethodWhereTheCaretIs() {
    ViewOnScreen screen(longText(u"short lines"_s, 20000));
    QVERIFY(screen.view);
    screen.view->setCursorPosition(200);
    QmlHarness::preedit(screen.view, u"하"_s);
    QSignalSpy moved(QGuiApplication::inputMethod(), &QInputMethod::cursorRectangleChanged);
    const QRectF before = QGuiApplication::inputMethod()->cursorRectangle();
    screen.wheel(-3);
    QVERIFY(!moved.isEmpty());
    const QRectF after = QGuiApplication::inputMethod()->cursorRectangle();
    QVERIFY2(after.y() < before.y(), qPrintable(u"%1 then %2"_s.arg(before.y()).arg(after.y())));
    QCOMPARE(screen.view->preeditText(), u"하"_s);
}

QTEST_MAIN(DocumentViewTest)
#include "tst_document_view.moc"
