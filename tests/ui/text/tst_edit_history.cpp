#include "ui/text/edit_history.h"

#include <QTest>

using namespace Qt::StringLiterals;
using ui::Edit;
using ui::EditHistory;
using ui::EditMerge;
using ui::EditStep;

Q_DECLARE_METATYPE(EditMerge)
Q_DECLARE_METATYPE(EditStep)

namespace {

EditStep typed(qsizetype at, const QString &text) {
    return {at, QString(), text};
}

EditStep erased(qsizetype at, const QString &text) {
    return {at, text, QString()};
}

// The steps of an edit written out, for comparing whole edits in one go.
QString written(const Edit &edit) {
    QStringList steps;
    for (const EditStep &step : edit.steps)
        steps << u"%1:-%2+%3"_s.arg(step.start).arg(step.removed, step.inserted);
    return steps.join(u' ');
}

} // namespace

class EditHistoryTest : public QObject {
    Q_OBJECT

private slots:
    void merging_data();
    void merging();
    void newEditDropsWhatCouldBeRedone();
    void undoAndRedoHandBackTheEdit();
    void typingAfterUndoAndRedo_data();
    void typingAfterUndoAndRedo();
    void keepsOnlyTheLimit();
    void openEditTakesListenersSteps();
    void cutOfTheLastInsertionLeavesNoTrace();
    void openEditEndsWithItsScope();
    void lineBreakIsContinuedByNothing();
    void clearForgetsEverything();
};

// Two steps recorded one after the other: one edit if they merge, two if not.
void EditHistoryTest::merging_data() {
    QTest::addColumn<EditStep>("first");
    QTest::addColumn<EditMerge>("firstJoins");
    QTest::addColumn<EditStep>("second");
    QTest::addColumn<EditMerge>("secondJoins");
    QTest::addColumn<QString>("newest");
    QTest::addColumn<int>("edits");

    const auto I = EditMerge::Insertion;
    const auto R = EditMerge::Removal;
    const auto N = EditMerge::None;
    QTest::newRow("typing goes on where it ended")
        << typed(3, u"ab"_s) << I << typed(5, u"c"_s) << I << u"3:-+abc"_s << 1;
    QTest::newRow("typing elsewhere") << typed(3, u"ab"_s) << I << typed(4, u"c"_s) << I << u"4:-+c"_s << 2;
    QTest::newRow("typing after a paste")
        << typed(0, u"pasted"_s) << N << typed(6, u"!"_s) << I << u"0:-+pasted!"_s << 1;
    QTest::newRow("typing after a paste that ends a paragraph")
        << typed(0, u"pasted\r\n"_s) << N << typed(8, u"!"_s) << I << u"8:-+!"_s << 2;
    QTest::newRow("typing after a paste that ends with a line separator")
        << typed(0, u"pasted\u2028"_s) << N << typed(7, u"!"_s) << I << u"0:-+pasted\u2028!"_s << 1;
    QTest::newRow("a paste after typing")
        << typed(0, u"a"_s) << I << typed(1, u"pasted"_s) << N << u"1:-+pasted"_s << 2;
    QTest::newRow("Delete again at the same place")
        << erased(2, u"x"_s) << R << erased(2, u"y"_s) << R << u"2:-xy+"_s << 1;
    QTest::newRow("Backspace again just before")
        << erased(4, u"y"_s) << R << erased(3, u"x"_s) << R << u"3:-xy+"_s << 1;
    QTest::newRow("Backspace of a pair just before")
        << erased(4, u"y"_s) << R << erased(2, u"\U0001F600"_s) << R << u"2:-\U0001F600y+"_s << 1;
    QTest::newRow("removal elsewhere") << erased(4, u"y"_s) << R << erased(1, u"x"_s) << R << u"1:-x+"_s << 2;
    QTest::newRow("removal after typing")
        << typed(0, u"ab"_s) << I << erased(1, u"b"_s) << R << u"1:-b+"_s << 2;
    QTest::newRow("typing after a removal")
        << erased(1, u"b"_s) << R << typed(1, u"c"_s) << I << u"1:-+c"_s << 2;
    QTest::newRow("removal after a replacement")
        << EditStep{0, u"a"_s, u"b"_s} << R << erased(0, u"b"_s) << R << u"0:-b+"_s << 2;
    QTest::newRow("a cut after a removal")
        << erased(2, u"x"_s) << R << erased(2, u"yz"_s) << N << u"2:-yz+"_s << 2;
}

void EditHistoryTest::merging() {
    QFETCH(EditStep, first);
    QFETCH(EditMerge, firstJoins);
    QFETCH(EditStep, second);
    QFETCH(EditMerge, secondJoins);
    QFETCH(QString, newest);
    QFETCH(int, edits);

    EditHistory history;
    QCOMPARE(history.record(first, firstJoins), 0u);
    QCOMPARE(history.record(second, secondJoins), std::size_t(edits - 1));
    QCOMPARE(int(history.size()), edits);
    QCOMPARE(written(history.at(history.size() - 1)), newest);
}

void EditHistoryTest::newEditDropsWhatCouldBeRedone() {
    EditHistory history;
    history.record(typed(0, u"a"_s), EditMerge::None);
    history.record(typed(1, u"b"_s), EditMerge::None);
    (void)history.undo();
    QVERIFY(history.canRedo());
    history.record(typed(1, u"c"_s), EditMerge::None);
    QVERIFY(!history.canRedo());
    QCOMPARE(history.size(), 2u);
    QCOMPARE(written(history.at(1)), u"1:-+c"_s);
}

void EditHistoryTest::undoAndRedoHandBackTheEdit() {
    EditHistory history;
    QVERIFY(!history.canUndo());
    const std::size_t edit = history.record(typed(0, u"ab"_s), EditMerge::None);
    history.setCursorAfter(edit, 2);
    QVERIFY(history.canUndo());
    QVERIFY(!history.canRedo());

    const Edit undone = history.undo();
    QCOMPARE(written(undone), u"0:-+ab"_s);
    QVERIFY(!history.canUndo());
    QVERIFY(history.canRedo());

    const Edit redone = history.redo();
    QCOMPARE(written(redone), u"0:-+ab"_s);
    QCOMPARE(redone.cursorAfter, 2);
    QVERIFY(history.canUndo());
    QVERIFY(!history.canRedo());
}

// Typing that goes on where the newest edit ended, after undoing and redoing, as a text document
// has it: after an undo it is an edit of its own; after the newest edit is redone it joins that
// edit again; after an older edit is redone (more left to redo) it is an edit of its own.
void EditHistoryTest::typingAfterUndoAndRedo_data() {
    QTest::addColumn<QStringList>("moves");
    QTest::addColumn<qsizetype>("typedAt");
    QTest::addColumn<QString>("newest");
    QTest::addColumn<int>("edits");
    // History: "a" typed at 0, then "xy" pasted at 1.
    QTest::newRow("after an undo") << QStringList{u"undo"_s} << qsizetype(1) << u"1:-+b"_s << 2;
    QTest::newRow("after the newest edit is redone")
        << QStringList{u"undo"_s, u"redo"_s} << qsizetype(3) << u"1:-+xyb"_s << 2;
    QTest::newRow("after an older edit is redone")
        << QStringList{u"undo"_s, u"undo"_s, u"redo"_s} << qsizetype(1) << u"1:-+b"_s << 2;
    QTest::newRow("after a redo, somewhere else")
        << QStringList{u"undo"_s, u"redo"_s} << qsizetype(0) << u"0:-+b"_s << 3;
}

void EditHistoryTest::typingAfterUndoAndRedo() {
    QFETCH(QStringList, moves);
    QFETCH(qsizetype, typedAt);
    QFETCH(QString, newest);
    QFETCH(int, edits);
    EditHistory history;
    history.record(typed(0, u"a"_s), EditMerge::Insertion);
    history.closeMerge();
    history.record(typed(1, u"xy"_s), EditMerge::None);
    for (const QString &move : moves)
        (void)(move == u"undo" ? history.undo() : history.redo());
    history.record(typed(typedAt, u"b"_s), EditMerge::Insertion);
    QCOMPARE(history.size(), std::size_t(edits));
    QCOMPARE(written(history.at(history.size() - 1)), newest);

    // A composition closes the newest edit in any case.
    history.closeMerge();
    history.record(typed(typedAt + 1, u"c"_s), EditMerge::Insertion);
    QCOMPARE(history.size(), std::size_t(edits + 1));
}

void EditHistoryTest::keepsOnlyTheLimit() {
    EditHistory history(3);
    for (int i = 0; i < 5; ++i)
        history.record(typed(i, QString(QChar(u'a' + i))), EditMerge::None);
    QCOMPARE(history.size(), 3u);
    QCOMPARE(written(history.at(0)), u"2:-+c"_s);
    int undone = 0;
    while (history.canUndo()) {
        (void)history.undo();
        ++undone;
    }
    QCOMPARE(undone, 3);
}

// A cut that the limit makes in answer to a paste is undone with the paste, and the paste is not
// continued by typing after it.
void EditHistoryTest::openEditTakesListenersSteps() {
    EditHistory history;
    history.record(typed(0, u"x"_s), EditMerge::None);
    const std::size_t paste = history.record(typed(1, u"pasted"_s), EditMerge::None);
    {
        const EditHistory::OpenEdit open(history, qsizetype(paste));
        QCOMPARE(history.record(erased(4, u"ted"_s), EditMerge::Removal), paste);
    }
    QCOMPARE(history.size(), 2u);
    QCOMPARE(written(history.at(1)), u"1:-+pasted 4:-ted+"_s);
    history.record(typed(4, u"!"_s), EditMerge::Insertion);
    QCOMPARE(history.size(), 3u);
}

// The limit refusing what was just inserted whole: the history is as it was before the insertion.
void EditHistoryTest::cutOfTheLastInsertionLeavesNoTrace() {
    // Typing that joined the edit before it: that edit is as it was, and typing still joins it.
    EditHistory typing;
    typing.record(typed(0, u"ab"_s), EditMerge::Insertion);
    const std::size_t joined = typing.record(typed(2, u"c"_s), EditMerge::Insertion);
    {
        const EditHistory::OpenEdit open(typing, qsizetype(joined));
        QCOMPARE(typing.record(erased(2, u"c"_s), EditMerge::Removal), joined);
    }
    QCOMPARE(typing.size(), 1u);
    QCOMPARE(written(typing.at(0)), u"0:-+ab"_s);
    typing.record(typed(2, u"d"_s), EditMerge::Insertion);
    QCOMPARE(written(typing.at(0)), u"0:-+abd"_s);

    // An edit of its own goes, and what could be redone is back, with the oldest edit that the
    // new one pushed out.
    EditHistory redoing(2);
    redoing.record(typed(0, u"a"_s), EditMerge::None);
    redoing.record(typed(1, u"b"_s), EditMerge::None);
    (void)redoing.undo();
    const std::size_t paste = redoing.record(typed(1, u"xy"_s), EditMerge::None);
    {
        const EditHistory::OpenEdit open(redoing, qsizetype(paste));
        QCOMPARE(redoing.record(erased(1, u"xy"_s), EditMerge::Removal), EditHistory::gone);
        QCOMPARE(redoing.openEdit(), -1);
    }
    QCOMPARE(redoing.size(), 2u);
    QCOMPARE(redoing.lastDone(), 0);
    QVERIFY(redoing.canRedo());
    QCOMPARE(written(redoing.redo()), u"1:-+b"_s);
    QCOMPARE(written(redoing.at(0)), u"0:-+a"_s);

    // A composition's cut that also takes back a syllable it committed before, an edit of its
    // own: both go.
    EditHistory composing;
    composing.record(typed(0, u"ab"_s), EditMerge::Insertion);
    composing.closeMerge();
    composing.record(typed(2, u"한"_s), EditMerge::None);
    const std::size_t last = composing.record(typed(3, u"글"_s), EditMerge::None);
    {
        const EditHistory::OpenEdit open(composing, qsizetype(last));
        QCOMPARE(composing.record(erased(2, u"한글"_s), EditMerge::Removal), EditHistory::gone);
    }
    QCOMPARE(composing.size(), 1u);
    QCOMPARE(written(composing.undo()), u"0:-+ab"_s);

    // A cut of part of it, or of something else, is a step of the edit, which typing then no
    // longer continues.
    EditHistory partly;
    const std::size_t cut = partly.record(typed(0, u"xyz"_s), EditMerge::None);
    {
        const EditHistory::OpenEdit open(partly, qsizetype(cut));
        QCOMPARE(partly.record(erased(1, u"yz"_s), EditMerge::Removal), cut);
    }
    QCOMPARE(written(partly.at(0)), u"0:-+xyz 1:-yz+"_s);
    partly.record(typed(1, u"w"_s), EditMerge::Insertion);
    QCOMPARE(partly.size(), 2u);
}

void EditHistoryTest::openEditEndsWithItsScope() {
    EditHistory history;
    QCOMPARE(history.openEdit(), -1);
    history.record(typed(0, u"a"_s), EditMerge::None);
    {
        const EditHistory::OpenEdit outer(history, 0);
        {
            // Undo and redo hear of their change with no edit open.
            const EditHistory::OpenEdit none(history, -1);
            QCOMPARE(history.openEdit(), -1);
            QCOMPARE(history.record(typed(1, u"b"_s), EditMerge::None), 1u);
        }
        QCOMPARE(history.openEdit(), 0);
    }
    QCOMPARE(history.openEdit(), -1);
    QCOMPARE(history.lastDone(), 1);
}

void EditHistoryTest::lineBreakIsContinuedByNothing() {
    EditHistory history;
    history.record(typed(0, u"\n"_s), EditMerge::None);
    history.endContinuation();
    history.record(typed(1, u"a"_s), EditMerge::Insertion);
    QCOMPARE(history.size(), 2u);

    // Inside an open edit the break belongs to that edit, which keeps what continues it.
    EditHistory composing;
    composing.record(typed(0, u"a"_s), EditMerge::Insertion);
    {
        const EditHistory::OpenEdit open(composing, 0);
        composing.endContinuation();
    }
    composing.record(typed(1, u"b"_s), EditMerge::Insertion);
    QCOMPARE(composing.size(), 1u);
}

void EditHistoryTest::clearForgetsEverything() {
    EditHistory history;
    history.record(typed(0, u"a"_s), EditMerge::Insertion);
    history.record(typed(1, u"b"_s), EditMerge::None);
    (void)history.undo();
    history.clear();
    QVERIFY(!history.canUndo());
    QVERIFY(!history.canRedo());
    QCOMPARE(history.size(), 0u);
    // Typing after a new text starts an edit of its own.
    history.record(typed(1, u"c"_s), EditMerge::Insertion);
    QCOMPARE(history.size(), 1u);
}

QTEST_APPLESS_MAIN(EditHistoryTest)
#include "tst_edit_history.moc"
