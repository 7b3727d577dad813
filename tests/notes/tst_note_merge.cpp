/*
 * Checks how mergeNotes joins an existing and an incoming list: the later updatedAt wins where an
 * id is in both, a tie keeps the existing note, and new notes follow in incoming order. Merge rows
 * compare short "id:title" summaries, while limit rows compare only the error message. The lists
 * come from small builders whose times are offsets from one base instant, or from the shared
 * fixtures where real bulk is needed.
 */
#include "note_checks.h"

#include "note_fixtures.h"

#include <QTest>

using namespace Qt::StringLiterals;

using namespace notes;
using fixtures::jan2024;
using testsupport::at;
using testsupport::msg;
using testsupport::validationMessage;

namespace {

// The time is an offset in microseconds from jan2024, not an absolute value. The body is empty and
// there is no link, so the title must not be blank or the constructor throws.
Note note(const QString &id, const QString &title, qint64 us, bool utc = true) {
    return Note(id, title, QString(), std::nullopt, Instant::fromMicrosecondsSinceEpoch(jan2024 + us, utc));
}

// "id:title" for each note, to compare results at a glance.
QStringList summary(const NoteList &notes) {
    QStringList out;
    for (const Note &n : notes)
        out << n.id() + u':' + n.title();
    return out;
}

// The count may go above maxNoteCount, since a bare list has no limit; one row uses that to hand
// mergeNotes 1001 notes.
NoteList numbered(int count, const QString &prefix = u"n"_s) {
    NoteList list;
    for (int i = 0; i < count; ++i)
        list.append(note(prefix + QString::number(i), u"t"_s, 0));
    return list;
}

} // namespace

class TestNoteMerge : public QObject {
    Q_OBJECT

private slots:
    void merge_data();
    void merge();
    void sameInstantGivenInDifferentZones();
    void limits_data();
    void limits();
    void sharesNotesAndLeavesArgumentsAlone();
};

void TestNoteMerge::merge_data() {
    QTest::addColumn<NoteList>("existing");
    QTest::addColumn<NoteList>("incoming");
    QTest::addColumn<QStringList>("expected");
    // Both notes stand at offset 10, so incoming offsets of 9, 10 and 11 cover earlier, equal and
    // later.
    const NoteList ab{note(u"a"_s, u"A"_s, 10), note(u"b"_s, u"B"_s, 10)};
    QTest::newRow("incoming later by 1us replaces in place")
        << ab << NoteList{note(u"a"_s, u"A2"_s, 11)} << QStringList{u"a:A2"_s, u"b:B"_s};
    QTest::newRow("same instant keeps existing")
        << ab << NoteList{note(u"a"_s, u"A2"_s, 10)} << QStringList{u"a:A"_s, u"b:B"_s};
    QTest::newRow("incoming earlier keeps existing")
        << ab << NoteList{note(u"b"_s, u"B2"_s, 9)} << QStringList{u"a:A"_s, u"b:B"_s};
    QTest::newRow("existing empty") << NoteList{}
                                    << NoteList{note(u"z"_s, u"Z"_s, 0), note(u"y"_s, u"Y"_s, 0)}
                                    << QStringList{u"z:Z"_s, u"y:Y"_s};
    QTest::newRow("incoming empty") << ab << NoteList{} << QStringList{u"a:A"_s, u"b:B"_s};
    QTest::newRow("with itself") << ab << ab << QStringList{u"a:A"_s, u"b:B"_s};
    // b is replaced where it stood, whereas x and c go to the end. Their offset of 0 is older than
    // both existing notes, but time matters only for an id found in both lists.
    QTest::newRow("new notes after existing, in incoming order")
        << ab << NoteList{note(u"x"_s, u"X"_s, 0), note(u"b"_s, u"B2"_s, 20), note(u"c"_s, u"C"_s, 0)}
        << QStringList{u"a:A"_s, u"b:B2"_s, u"x:X"_s, u"c:C"_s};
    QTest::newRow("ids match exactly, case-sensitive")
        << ab << NoteList{note(u"A"_s, u"other"_s, 99)} << QStringList{u"a:A"_s, u"b:B"_s, u"A:other"_s};
}

void TestNoteMerge::merge() {
    QFETCH(NoteList, existing);
    QFETCH(NoteList, incoming);
    QFETCH(QStringList, expected);
    QCOMPARE(summary(mergeNotes(existing, incoming)), expected);
}

void TestNoteMerge::sameInstantGivenInDifferentZones() {
    // 09:00 at +09:00 and 00:00 UTC on the same day are one instant: the existing note stays.
    const NoteList existing = parseNotesJson(
        u"{\"schemaVersion\":1,\"notes\":[{\"id\":\"a\",\"title\":\"old\",\"body\":\"\",\"updatedAt\":\"2024-01-01T09:00:00+09:00\"}]}"_s);
    const NoteList incoming = parseNotesJson(
        u"{\"schemaVersion\":1,\"notes\":[{\"id\":\"a\",\"title\":\"new\",\"body\":\"x\",\"url\":\"https://a.kr\",\"updatedAt\":\"2024-01-01T00:00:00Z\"}]}"_s);
    // The incoming note has another title, a body and a link, but on a tie nothing is taken over,
    // not even the link that the existing note lacks.
    QCOMPARE(summary(mergeNotes(existing, incoming)), QStringList{u"a:old"_s});
    // A local presentation of a later instant still wins.
    QCOMPARE(summary(mergeNotes(existing, {note(u"a"_s, u"local"_s, 1, false)})), QStringList{u"a:local"_s});
}

void TestNoteMerge::limits_data() {
    QTest::addColumn<NoteList>("existing");
    QTest::addColumn<NoteList>("incoming");
    QTest::addColumn<QString>("message");
    const NoteList thousand = numbered(maxNoteCount);
    QTest::newRow("1000 plus one new")
        << thousand << NoteList{note(u"new"_s, u"t"_s, 0)} << msg(messages::tooManyNotes);
    NoteList replacing;
    for (const Note &n : numbered(maxNoteCount))
        replacing.append(note(n.id(), u"newer"_s, 5));
    // The two lists hold 2000 notes together but share their ids, so the result has 1000. The
    // limit must be applied to the merged list, not to the sum of both sizes.
    QTest::newRow("1000 only replaced") << thousand << replacing << QString();
    QTest::newRow("1001 incoming") << NoteList{} << numbered(maxNoteCount + 1) << msg(messages::tooManyNotes);
    const NoteList duplicated{note(u"d"_s, u"1"_s, 0), note(u"d"_s, u"2"_s, 1)};
    QTest::newRow("duplicate in incoming") << NoteList{} << duplicated << msg(messages::duplicateId);
    // Duplicates are refused even with nothing to merge in, so an empty incoming list must not
    // skip the check of the existing one.
    QTest::newRow("duplicate in existing") << duplicated << NoteList{} << msg(messages::duplicateId);
    // Two halves that each fit but not together.
    const NoteList korean = fixtures::koreanNotes();
    // The new prefix gives the copies ids of their own, so they add to the merged document instead
    // of replacing their originals.
    NoteList copies;
    for (const Note &n : korean.mid(0, 200))
        copies.append(Note(u"copy-"_s + n.id(), n.title(), n.body() + n.body(), n.url(), n.updatedAt()));
    QTest::newRow("merged document over 2 MiB")
        << korean.mid(0, 400) << korean.mid(400, 400) + copies << msg(messages::documentTooLarge);
    NoteList bigger;
    // The offset is about 11.6 days. These notes have to be later than the fixture notes with the
    // same ids, or they would lose and the document would not grow. The number of notes stays the
    // same, so only the size can be refused.
    for (const Note &n : korean.mid(0, 10))
        bigger.append(Note(n.id(), n.title(), n.body() + n.body(), n.url(), at(jan2024 + 999'999'999'999)));
    QTest::newRow("replacements grow the document past 2 MiB")
        << korean << bigger << msg(messages::documentTooLarge);
}

void TestNoteMerge::limits() {
    QFETCH(NoteList, existing);
    QFETCH(NoteList, incoming);
    QFETCH(QString, message);
    QCOMPARE(validationMessage([&] { (void)mergeNotes(existing, incoming); }), message);
}

void TestNoteMerge::sharesNotesAndLeavesArgumentsAlone() {
    const NoteList existing{note(u"a"_s, u"A"_s, 1)};
    const NoteList incoming{note(u"a"_s, u"A2"_s, 2), note(u"b"_s, u"B"_s, 0)};
    const NoteList merged = mergeNotes(existing, incoming);
    QCOMPARE(summary(existing), QStringList{u"a:A"_s});
    // The extra parentheses are needed because QCOMPARE is a macro: the comma between the braces
    // would otherwise split the list into two arguments.
    QCOMPARE(summary(incoming), (QStringList{u"a:A2"_s, u"b:B"_s}));
    // Equal addresses show that the merged list holds the incoming notes themselves and not
    // rebuilt copies, both for a replaced note and for an added one.
    QCOMPARE(&merged[0].title(), &incoming[0].title());
    QCOMPARE(&merged[1].body(), &incoming[1].body());
}

QTEST_APPLESS_MAIN(TestNoteMerge)
#include "tst_note_merge.moc"
