/*
 * Tests the date label, the row model and the body preview behind the home screen's list, using Qt
 * Test without a GUI application. The model tests pass note lists to setNotes and read them back
 * through roles, while QAbstractItemModelTester watches that the model's signals and indexes stay
 * consistent. The update tests write a list as a string of ids, so a table row shows which notes
 * stay, go, change or move. No state is shared between the tests.
 */
#include "note_fixtures.h"
#include "notes/notes.h"
#include "notes/timestamp.h"
#include "ui/home/date_label.h"
#include "ui/home/note_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace notes;
using fixtures::makeNote;
using ui::NoteListModel;

namespace {

// Microseconds since 1970 of a UTC date and time.
qint64 utc(qint64 year, unsigned month, unsigned day, int hour, int minute, int second = 0) {
    // The day count is negative before 1970, and the sum still holds: 1969-12-31 14:00 gives (-1 *
    // 24 + 14) hours, which is ten hours before the epoch or -36,000,000,000 microseconds. It is a
    // qint64, so the multiplications that follow stay in 64 bits.
    const qint64 days = notes::daysFromCivil(year, month, day);
    return ((days * 24 + hour) * 60 + minute) * 60'000'000LL + second * 1'000'000LL;
}

} // namespace

// Qt Test runs the private slots as test functions in the order declared here. A slot ending in
// _data is not a test of its own: it fills the table for its namesake, which then runs once per
// row.
class TestNoteListModel : public QObject {
    Q_OBJECT

private slots:
    void dateLabelInLocalTime_data();
    void dateLabelInLocalTime();
    void equalInstantsKeepCollectionOrder_data();
    void equalInstantsKeepCollectionOrder();
    void rolesAndBounds();
    void updateKeepsRows_data();
    void updateKeepsRows();
    void bodyPreview_data();
    void bodyPreview();
};

// Run with TZ=Asia/Seoul (nine hours ahead of UTC, no daylight saving time).
void TestNoteListModel::dateLabelInLocalTime_data() {
    QTest::addColumn<qint64>("us");
    QTest::addColumn<QString>("label");
    // 23:30 UTC plus nine hours is 08:30 on the next day, so the date must be taken after the
    // shift to local time, not before it.
    QTest::newRow("next local day") << utc(2024, 3, 4, 23, 30) << u"2024-03-05 08:30 수정"_s;
    QTest::newRow("leading zeros") << utc(2024, 3, 5, 0, 7, 44) << u"2024-03-05 09:07 수정"_s;
    QTest::newRow("local midnight") << utc(2023, 12, 31, 15, 0) << u"2024-01-01 00:00 수정"_s;
    // Locally this is 23:59:59.999999 on a leap day. Rounding to the nearest minute would show 1
    // March 00:00.
    QTest::newRow("seconds and fractions dropped")
        << utc(2024, 2, 29, 14, 59, 59) + 999'999 << u"2024-02-29 23:59 수정"_s;
    // Ten hours before the epoch is one hour before it in local time. A division that truncates
    // toward zero would put that on day 0, 1 January 1970.
    QTest::newRow("before 1970") << utc(1969, 12, 31, 14, 0) << u"1969-12-31 23:00 수정"_s;
}

void TestNoteListModel::dateLabelInLocalTime() {
    QFETCH(qint64, us);
    QFETCH(QString, label);
    QCOMPARE(ui::formatDate(Instant::fromMicrosecondsSinceEpoch(us)), label);
}

void TestNoteListModel::equalInstantsKeepCollectionOrder_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("33 notes") << 33;
    QTest::newRow("34 notes") << 34;
}

// Newest first; notes changed at the same instant keep their order in the collection (the sort is
// stable, which the list promises up to 33 notes and keeps beyond).
void TestNoteListModel::equalInstantsKeepCollectionOrder() {
    QFETCH(int, count);
    NoteList notes;
    // Notes 0, 3, 6 and so on get the later instant and the others the earlier one, so both groups
    // hold many ties: 11 and 22 of them for 33 notes.
    for (int i = 0; i < count; ++i)
        notes.append(makeNote(u"n"_s + QString::number(i), u"메모"_s, i % 3 == 0 ? 100 : 50));
    const NoteList visible = NoteListModel::visibleNotes(notes, {});
    QCOMPARE(visible.size(), count);
    QStringList expected;
    // One pass for each instant, newest first, gives n0, n3, n6, ... and then n1, n2, n4, ...
    // without relying on a sort.
    for (int pass : {100, 50}) {
        for (int i = 0; i < count; ++i) {
            if ((i % 3 == 0 ? 100 : 50) == pass) expected.append(u"n"_s + QString::number(i));
        }
    }
    QStringList actual;
    for (const Note &note : visible)
        actual.append(note.id());
    QCOMPARE(actual, expected);
}

void TestNoteListModel::rolesAndBounds() {
    NoteListModel model;
    // The tester has to be attached before setNotes, since it checks changes as they are
    // signalled. In QtTest mode a broken model rule fails the running test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setNotes({makeNote(u"a"_s, QString(), 0, u"내용"_s, u"https://example.com"_s),
                    makeNote(u"b"_s, u"제목"_s, 0)});
    QCOMPARE(model.rowCount(), 2);
    const QModelIndex first = model.index(0);
    QCOMPARE(model.data(first, NoteListModel::IdRole).toString(), u"a"_s);
    // An empty title is shown as a placeholder. UntitledRole is what tells such a note from one
    // whose title really is that text.
    QCOMPARE(model.data(first, NoteListModel::TitleRole).toString(), u"제목 없는 메모"_s);
    QCOMPARE(model.data(first, NoteListModel::BodyRole).toString(), u"내용"_s);
    QCOMPARE(model.data(first, NoteListModel::UntitledRole).toBool(), true);
    QCOMPARE(model.data(model.index(1), NoteListModel::UntitledRole).toBool(), false);
    QCOMPARE(model.data(first, NoteListModel::UrlRole).toString(), u"https://example.com"_s);
    QCOMPARE(model.data(model.index(1), NoteListModel::UrlRole).toString(), QString());
    QCOMPARE(model.data(model.index(1), NoteListModel::BodyRole).toString(), QString());
    // Asking for a row outside the list gives an invalid index, and data must answer that with an
    // invalid QVariant.
    QVERIFY(!model.data(model.index(2), NoteListModel::IdRole).isValid());
    QVERIFY(!model.data(model.index(-1), NoteListModel::IdRole).isValid());
    QVERIFY(!model.noteAt(2));
    QVERIFY(!model.noteAt(-1));
    QCOMPARE(model.roleNames().value(NoteListModel::DateRole), QByteArray("dateLabel"));
    model.setNotes({});
    QCOMPARE(model.rowCount(), 0);
}

// A list given as ids, each note titled "<id><version>" so that a changed note can be told apart.
namespace {

// The id is the first character alone, so "b2" is note b with title "b2" and the later instant 2,
// while "b" has title "b" and instant 1. Empty parts are skipped, so an empty string gives an
// empty list.
NoteList listOf(const QString &ids) {
    NoteList notes;
    for (const QString &item : ids.split(u' ', Qt::SkipEmptyParts))
        notes.append(makeNote(item.left(1), item, item.size() > 1 ? 2 : 1));
    return notes;
}

QStringList titlesIn(const NoteListModel &model) {
    QStringList titles;
    for (int row = 0; row < model.rowCount(); ++row)
        titles.append(model.data(model.index(row), NoteListModel::TitleRole).toString());
    return titles;
}

} // namespace

void TestNoteListModel::updateKeepsRows_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("reset");
    QTest::newRow("narrowed") << u"a b c d e"_s << u"b d"_s << false;
    QTest::newRow("widened") << u"b d"_s << u"a b c d e"_s << false;
    QTest::newRow("first and last gone") << u"a b c d"_s << u"b c"_s << false;
    QTest::newRow("removed and inserted between") << u"a b c"_s << u"a x c y"_s << false;
    QTest::newRow("all replaced") << u"a b"_s << u"c d"_s << false;
    QTest::newRow("emptied") << u"a b c"_s << QString() << false;
    QTest::newRow("filled") << QString() << u"a b c"_s << false;
    QTest::newRow("one changed in place") << u"a b c"_s << u"a b2 c"_s << false;
    // c now stands before a and b, so the surviving notes have changed their relative order. Only
    // such rows of the table expect a model reset; the others must be done by removing, inserting
    // and changing rows.
    QTest::newRow("moved to the top") << u"a b c"_s << u"c2 a b"_s << true;
    QTest::newRow("swapped") << u"a b"_s << u"b a"_s << true;
}

// Rows of notes that stay keep their identity (a view keeps their cards); whatever the change,
// the model ends up holding exactly the new list.
void TestNoteListModel::updateKeepsRows() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, reset);
    NoteListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setNotes(listOf(from));
    QList<QPersistentModelIndex> kept;
    for (int row = 0; row < model.rowCount(); ++row)
        kept.append(QPersistentModelIndex(model.index(row)));
    // The spies start after the first setNotes, so they count only the update under test.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy counts(&model, &NoteListModel::countChanged);
    const NoteList next = listOf(to);
    model.setNotes(next);

    QStringList expected;
    for (const Note &note : next)
        expected.append(note.title());
    QCOMPARE(titlesIn(model), expected);
    QCOMPARE(model.count(), next.size());
    // The count signal comes once per update, however many rows were touched, and not at all if
    // the size is equal: "a b" to "c d" replaces both notes silently.
    QCOMPARE(counts.size(), listOf(from).size() == next.size() ? 0 : 1);
    QCOMPARE(resets.size(), reset ? 1 : 0);
    // A reset invalidates the persistent indexes, so there is nothing left to follow.
    if (reset) return;
    for (const QPersistentModelIndex &index : std::as_const(kept)) {
        // An invalid index stands for a removed row. If the note should have stayed, the second
        // loop finds out.
        if (!index.isValid()) continue;
        const QString id = model.data(index, NoteListModel::IdRole).toString();
        const auto same = std::find_if(next.begin(), next.end(), [&](const Note &n) { return n.id() == id; });
        QVERIFY2(same != next.end(), qPrintable(id));
        QCOMPARE(index.row(), int(same - next.begin()));
    }
    // Every note in both lists kept its row.
    for (const Note &note : next) {
        // This is a substring search in the id string. It works because ids are single letters and
        // the version suffixes are digits.
        if (!from.contains(note.id())) continue;
        QVERIFY2(std::any_of(kept.begin(), kept.end(),
                             [&](const QPersistentModelIndex &index) {
                                 return index.isValid() &&
                                        index.data(NoteListModel::IdRole).toString() == note.id();
                             }),
                 qPrintable(note.id()));
    }
}

void TestNoteListModel::bodyPreview_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("preview");
    const QString run = QString(u'가').repeated(20000);
    QTest::newRow("short") << u"우유 사기"_s << u"우유 사기"_s;
    QTest::newRow("only spaces") << u"   "_s << u"   "_s;
    QTest::newRow("exactly three lines") << u"a\nb\nc"_s << u"a\nb\nc"_s;
    QTest::newRow("five lines") << u"a\nb\nc\nd\ne"_s << u"a\nb\nc…"_s;
    // The break after the third line counts as more text, even though nothing follows it, so the
    // preview is marked as cut.
    QTest::newRow("three lines and a trailing break") << u"a\nb\nc\n"_s << u"a\nb\nc…"_s;
    QTest::newRow("CR LF is one break") << u"a\r\nb\r\nc\r\nd"_s << u"a\r\nb\r\nc…"_s;
    QTest::newRow("unbroken run") << run << run.left(1000) + u'…';
    // The emoji takes code units 1000 and 1001. A cut at exactly 1000 would leave half a pair, so
    // the preview stops at 999.
    QTest::newRow("surrogate pair at the cut")
        << QString(u'a').repeated(999) + u"😀tail"_s << QString(u'a').repeated(999) + u'…';
}

void TestNoteListModel::bodyPreview() {
    QFETCH(QString, body);
    QFETCH(QString, preview);
    QCOMPARE(NoteListModel::bodyPreview(body), preview);
}

QTEST_GUILESS_MAIN(TestNoteListModel)
#include "tst_note_list_model.moc"
