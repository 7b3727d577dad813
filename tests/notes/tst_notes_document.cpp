/*
 * Checks the JSON document in both directions: the exact text exportNotesJson writes, what
 * parseNotesJson accepts or refuses, and the limits on size, count and ids. Written and round-trip
 * rows export a list, parse the text again and compare the notes through firstDifference, which
 * must return an empty string. Refusal rows compare the message alone, and many break two rules at
 * once to pin down the order of the checks. Small helpers build raw JSON for the parser and a
 * collection that fills the size limit to the byte.
 */
#include "note_checks.h"
#include "note_comparison.h"

#include "note_fixtures.h"

#include <QTest>

using namespace Qt::StringLiterals;

using namespace notes;
using fixtures::jan2024;
using testsupport::at;
using testsupport::firstDifference;
using testsupport::msg;
using testsupport::validationMessage;

namespace {

// A collection of ASCII-only notes whose document is exactly `bytes` long (at least a few KB):
// full bodies, then the last body sized to land on the byte.
NoteList collectionOfSize(qsizetype bytes) {
    NoteList list;
    // Everything here is ASCII, so one more letter in a body makes the document exactly one byte
    // longer.
    auto note = [](int i, qsizetype bodyLength) {
        return Note(QString::number(i), u"t"_s, QString(bodyLength, u'b'), std::nullopt, at(jan2024));
    };
    int i = 0;
    // The 100 bytes leave room for the names, id, title and time around a body, so adding a full
    // note cannot pass the target. That matters because exportNotesJson throws once a document
    // exceeds its limit.
    while (utf8Length(exportNotesJson(list)) + 20000 + 100 < bytes)
        list.append(note(i++, 20000));
    list.append(note(i, 0));
    // The last note is already in place with an empty body, so its surrounding text is counted and
    // each missing byte becomes one body letter. The assertion holds that number to what a body
    // may contain.
    const qsizetype missing = bytes - utf8Length(exportNotesJson(list));
    Q_ASSERT(missing >= 0 && missing <= 20000);
    list.last() = note(i, missing);
    return list;
}

// The argument is pasted in as it is, so rows can pass elements that are not notes at all.
QString document(const QString &notesArray) {
    return u"{\"schemaVersion\":1,\"notes\":["_s + notesArray + u"]}"_s;
}

QString noteObject(const QString &id, const QString &extra = {}) {
    return u"{\"id\":\""_s + id +
           u"\",\"title\":\"t\",\"body\":\"\",\"updatedAt\":\"2024-01-01T00:00:00Z\""_s + extra + u"}"_s;
}

} // namespace

class TestNotesDocument : public QObject {
    Q_OBJECT

private slots:
    void writtenForm_data();
    void writtenForm();
    void roundTrip_data();
    void roundTrip();
    void exportLimits();
    void parseSizeLimits_data();
    void parseSizeLimits();
    void refusedDocuments_data();
    void refusedDocuments();
    void acceptedDocuments_data();
    void acceptedDocuments();
};

void TestNotesDocument::writtenForm_data() {
    QTest::addColumn<NoteList>("notes");
    QTest::addColumn<QString>("expected");
    const Instant t = at(jan2024);
    QTest::newRow("empty") << NoteList{} << u"{\"schemaVersion\":1,\"notes\":[]}"_s;
    // A null QString has to be written as an empty JSON string, never as null, which the parser
    // would refuse for a body.
    QTest::newRow("null body string")
        << NoteList{Note(u"n"_s, u"t"_s, QString(), std::nullopt, t)}
        << u"{\"schemaVersion\":1,\"notes\":[{\"id\":\"n\",\"title\":\"t\",\"body\":\"\",\"updatedAt\":\"2024-01-01T00:00:00.000Z\"}]}"_s;
    QTest::newRow("no link, no url member")
        << NoteList{Note(u"a"_s, u"제목"_s, QString(), std::nullopt, t)}
        << u"{\"schemaVersion\":1,\"notes\":[{\"id\":\"a\",\"title\":\"제목\",\"body\":\"\",\"updatedAt\":\"2024-01-01T00:00:00.000Z\"}]}"_s;
    // Members have a fixed order with the link before updatedAt. The 34 microseconds need six
    // decimals, .000034Z, while times in whole milliseconds are written with three.
    QTest::newRow("link between body and updatedAt, microseconds")
        << NoteList{Note(u"a"_s, QString(), u" b "_s, u"https://a.kr/x"_s, at(jan2024 + 34))}
        << u"{\"schemaVersion\":1,\"notes\":[{\"id\":\"a\",\"title\":\"\",\"body\":\" b \",\"url\":\"https://a.kr/x\",\"updatedAt\":\"2024-01-01T00:00:00.000034Z\"}]}"_s;
    QTest::newRow("escapes")
        << NoteList{Note(u"e"_s, u"q\"b\\t\tn\nx"_s, u"\b\f\r\u0000\u001b\u001f\u007f/한😀"_s, std::nullopt,
                         t)}
        << u"{\"schemaVersion\":1,\"notes\":[{\"id\":\"e\",\"title\":\"q\\\"b\\\\t\\tn\\nx\",\"body\":\"\\b\\f\\r\\u0000\\u001b\\u001f\u007f/한😀\",\"updatedAt\":\"2024-01-01T00:00:00.000Z\"}]}"_s;
    // None of these surrogates form a pair: in the title an x or the wrong order keeps them apart,
    // and in the body the trail comes before the lead. Written as escapes they can be read back
    // unit by unit.
    QTest::newRow("lone surrogates")
        << NoteList{Note(u"s"_s, QString(QChar(0xD83D)) + u"x"_s + QChar(0xDE00) + QChar(0xDBFF),
                         QString(QChar(0xDC00)) + QChar(0xD800), std::nullopt, t)}
        << u"{\"schemaVersion\":1,\"notes\":[{\"id\":\"s\",\"title\":\"\\ud83dx\\ude00\\udbff\",\"body\":\"\\udc00\\ud800\",\"updatedAt\":\"2024-01-01T00:00:00.000Z\"}]}"_s;
    // The list is not sorted by id or time. The first instant is marked as local but is written in
    // UTC with a Z, and its 1000 microseconds show as .001.
    QTest::newRow("order kept, local instant in UTC")
        << NoteList{Note(u"2"_s, u"b"_s, QString(), std::nullopt,
                         Instant::fromMicrosecondsSinceEpoch(jan2024 + 1000, false)),
                    Note(u"1"_s, u"a"_s, QString(), std::nullopt, t)}
        << u"{\"schemaVersion\":1,\"notes\":[{\"id\":\"2\",\"title\":\"b\",\"body\":\"\",\"updatedAt\":\"2024-01-01T00:00:00.001Z\"},{\"id\":\"1\",\"title\":\"a\",\"body\":\"\",\"updatedAt\":\"2024-01-01T00:00:00.000Z\"}]}"_s;
}

void TestNotesDocument::writtenForm() {
    QFETCH(NoteList, notes);
    QFETCH(QString, expected);
    const QString written = exportNotesJson(notes);
    QCOMPARE(written, expected);
    QCOMPARE(firstDifference(notes, parseNotesJson(written)), QString());
    // A note's own toJson() must appear word for word in the document, so the two written forms
    // cannot drift apart. The check looks at the first note only, hence the size condition.
    if (notes.size() == 1) QVERIFY(written.contains(notes.first().toJson()));
}

void TestNotesDocument::roundTrip_data() {
    QTest::addColumn<NoteList>("notes");
    QTest::newRow("korean fixture") << fixtures::koreanNotes();
    QTest::newRow("ascii fixture") << fixtures::asciiNotes();
    QTest::newRow("every control character") << NoteList{Note(
        u"c"_s, u"t"_s,
        [] {
            QString s;
            // The loop covers all 128 ASCII characters, so the quote and the backslash make the
            // round trip together with the control characters.
            for (char16_t c = 0; c < 0x80; ++c)
                s += QChar(c);
            return s;
        }(),
        std::nullopt, at(jan2024))};
}

void TestNotesDocument::roundTrip() {
    QFETCH(NoteList, notes);
    const QString text = exportNotesJson(notes);
    QCOMPARE(firstDifference(notes, parseNotesJson(text)), QString());
    // This comparison starts from the text: exporting what was parsed must give the same text
    // again, so member order, escapes and time digits may not vary.
    QCOMPARE(exportNotesJson(parseNotesJson(text)), text);
}

void TestNotesDocument::exportLimits() {
    // A document of exactly the permitted size has to pass both the export and the parser; the
    // limit itself is still allowed.
    const NoteList exact = collectionOfSize(maxDocumentBytes);
    QCOMPARE(utf8Length(exportNotesJson(exact)), maxDocumentBytes);
    QCOMPARE(firstDifference(exact, parseNotesJson(exportNotesJson(exact))), QString());

    NoteList over = exact;
    // A title of two letters instead of one makes the document a single byte too long.
    over.last() = Note(over.last().id(), u"tt"_s, over.last().body(), std::nullopt, at(jan2024));
    QCOMPARE(validationMessage([&] { (void)exportNotesJson(over); }), msg(messages::documentTooLarge));

    NoteList thousand;
    for (int i = 0; i < maxNoteCount; ++i)
        thousand.append(Note(QString::number(i), u"t"_s, QString(), std::nullopt, at(jan2024)));
    QCOMPARE(parseNotesJson(exportNotesJson(thousand)).size(), maxNoteCount);
    thousand.append(Note(u"x"_s, u"t"_s, QString(), std::nullopt, at(jan2024)));
    QCOMPARE(validationMessage([&] { (void)exportNotesJson(thousand); }), msg(messages::tooManyNotes));

    // The ids differ as typed, but Note trims " a" to "a", so the export sees the same id twice.
    const NoteList duplicate{Note(u"a"_s, u"1"_s, QString(), std::nullopt, at(jan2024)),
                             Note(u" a"_s, u"2"_s, QString(), std::nullopt, at(jan2024))};
    QCOMPARE(validationMessage([&] { (void)exportNotesJson(duplicate); }), msg(messages::duplicateId));
    // The count is checked before identifiers.
    NoteList manyWithDuplicate = thousand;
    // By now the copied list already holds 1001 notes, so this makes 1003 and breaks both rules;
    // the count must be the one reported.
    manyWithDuplicate.append(duplicate);
    QCOMPARE(validationMessage([&] { (void)exportNotesJson(manyWithDuplicate); }),
             msg(messages::tooManyNotes));
}

void TestNotesDocument::parseSizeLimits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString exact = exportNotesJson(collectionOfSize(maxDocumentBytes));
    const QString tooLarge = msg(messages::inputTooLarge);
    QTest::newRow("exactly 2 MiB") << exact << QString();
    // A trailing space is legal JSON, so nothing but the byte limit can refuse this text.
    QTest::newRow("one byte more, as white space") << exact + u" "_s << tooLarge;
    // The text keeps its length in QChars, but the Hangul syllable takes three bytes where the
    // letter took one. The limit therefore has to count UTF-8 bytes. The last b in the text
    // belongs to the last body, as no b follows it.
    QTest::newRow("one Hangul in place of an ASCII letter")
        << QString(exact).replace(exact.lastIndexOf(u'b'), 1, u"한"_s) << tooLarge;
    QTest::newRow("lone surrogate counts three bytes")
        << QString(exact).replace(exact.lastIndexOf(u'b'), 1, QString(QChar(0xD800))) << tooLarge;
    // Four one-byte letters give way to one four-byte character, so the byte count stays at the
    // limit although the text is two QChars shorter.
    QTest::newRow("surrogate pair counts four bytes")
        << QString(exact).replace(exact.lastIndexOf(u"bbbb"_s), 4, u"😀"_s) << QString();
    // Size is checked before syntax, so an oversized text is reported as too large even when it is
    // not JSON.
    QTest::newRow("too many code units, not JSON either") << QString(maxDocumentBytes + 1, u'[') << tooLarge;
    // This text is exactly at the limit, so it passes the size check and reaches the JSON reader,
    // which then finds the brackets unclosed.
    QTest::newRow("2 MiB of brackets is invalid JSON")
        << QString(maxDocumentBytes, u'[') << msg(messages::invalidJson);
    // Half the limit in code units, but at three bytes each one and a half times the limit in
    // bytes.
    QTest::newRow("2 MiB of Hangul is too large") << QString(maxDocumentBytes / 2, u'가') << tooLarge;
}

void TestNotesDocument::parseSizeLimits() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    QCOMPARE(validationMessage([&] { (void)parseNotesJson(text); }), message);
}

void TestNotesDocument::refusedDocuments_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString invalid = msg(messages::invalidJson);
    const QString root = msg(messages::wrongRoot);
    const QString shape = msg(messages::noteShape);
    QTest::newRow("empty") << QString() << invalid;
    QTest::newRow("only white space") << u" \n"_s << invalid;
    QTest::newRow("not JSON") << u"메모"_s << invalid;
    QTest::newRow("trailing comma") << u"{\"schemaVersion\":1,\"notes\":[],}"_s << invalid;
    QTest::newRow("garbage after a good document") << u"{\"schemaVersion\":1,\"notes\":[]} x"_s << invalid;
    // The syntax of the whole text is settled before any member is judged, so the wrong version
    // goes unreported.
    QTest::newRow("wrong version and broken JSON") << u"{\"schemaVersion\":2,\"notes\":[}"_s << invalid;
    QTest::newRow("root array") << u"[]"_s << root;
    QTest::newRow("root string") << u"\"x\""_s << root;
    QTest::newRow("root number") << u"1"_s << root;
    QTest::newRow("root null") << u"null"_s << root;
    // The version must be written as the integer 1; a fraction or an exponent is refused although
    // the value is the same.
    QTest::newRow("version 1.0") << u"{\"schemaVersion\":1.0,\"notes\":[]}"_s << root;
    QTest::newRow("version 1e0") << u"{\"schemaVersion\":1e0,\"notes\":[]}"_s << root;
    QTest::newRow("version 2") << u"{\"schemaVersion\":2,\"notes\":[]}"_s << root;
    QTest::newRow("version -1") << u"{\"schemaVersion\":-1,\"notes\":[]}"_s << root;
    QTest::newRow("version string") << u"{\"schemaVersion\":\"1\",\"notes\":[]}"_s << root;
    QTest::newRow("version true") << u"{\"schemaVersion\":true,\"notes\":[]}"_s << root;
    QTest::newRow("version null") << u"{\"schemaVersion\":null,\"notes\":[]}"_s << root;
    QTest::newRow("version huge") << u"{\"schemaVersion\":100000000000000000000001,\"notes\":[]}"_s << root;
    QTest::newRow("version missing") << u"{\"notes\":[]}"_s << root;
    QTest::newRow("notes missing") << u"{\"schemaVersion\":1}"_s << root;
    QTest::newRow("notes null") << u"{\"schemaVersion\":1,\"notes\":null}"_s << root;
    QTest::newRow("notes object") << u"{\"schemaVersion\":1,\"notes\":{}}"_s << root;
    QTest::newRow("notes string") << u"{\"schemaVersion\":1,\"notes\":\"[]\"}"_s << root;
    // The first notes member would do, but a later one with the same key replaces it, and 1 is no
    // array.
    QTest::newRow("last of repeated notes keys counts")
        << u"{\"schemaVersion\":1,\"notes\":[],\"notes\":1}"_s << root;
    QString many;
    // The loop includes its upper bound, so it writes 1001 elements. They are plain numbers, yet
    // the count is reported, because it is checked before the shape of the elements.
    for (int i = 0; i <= maxNoteCount; ++i)
        many += i ? u",1"_s : u"1"_s;
    QTest::newRow("1001 elements, not even objects") << document(many) << msg(messages::tooManyNotes);
    QTest::newRow("element not an object") << document(u"[]"_s) << shape;
    QTest::newRow("element a string") << document(u"\"note\""_s) << shape;
    QTest::newRow("id missing")
        << document(u"{\"title\":\"t\",\"body\":\"\",\"updatedAt\":\"2024-01-01T00:00:00Z\"}"_s) << shape;
    QTest::newRow("id a number")
        << document(u"{\"id\":1,\"title\":\"t\",\"body\":\"\",\"updatedAt\":\"2024-01-01T00:00:00Z\"}"_s)
        << shape;
    QTest::newRow("title null")
        << document(u"{\"id\":\"a\",\"title\":null,\"body\":\"\",\"updatedAt\":\"2024-01-01T00:00:00Z\"}"_s)
        << shape;
    QTest::newRow("body missing")
        << document(u"{\"id\":\"a\",\"title\":\"t\",\"updatedAt\":\"2024-01-01T00:00:00Z\"}"_s) << shape;
    QTest::newRow("updatedAt a number")
        << document(u"{\"id\":\"a\",\"title\":\"t\",\"body\":\"\",\"updatedAt\":0}"_s) << shape;
    // Null does not stand for a missing link: url must be a string if it is there, though a blank
    // string is accepted as no link.
    QTest::newRow("url null") << document(noteObject(u"a"_s, u",\"url\":null"_s)) << shape;
    QTest::newRow("url array") << document(noteObject(u"a"_s, u",\"url\":[]"_s)) << shape;
    // Id, title and time are all bad in this element. The types of the members are checked first,
    // so the numeric title decides the message.
    QTest::newRow("shape before timestamp")
        << document(u"{\"id\":\"\",\"title\":1,\"body\":\"\",\"updatedAt\":\"x\"}"_s) << shape;
    // The types are right here, but the time has no clock part and the id is empty. The timestamp
    // is read before the note is validated, so its message comes first.
    QTest::newRow("timestamp before id")
        << document(u"{\"id\":\"\",\"title\":\"t\",\"body\":\"\",\"updatedAt\":\"2024-01-01\"}"_s)
        << msg(messages::timestampFormat);
    // The text has the right form, but February 2024 has 29 days, so it is the range that gets
    // reported.
    QTest::newRow("timestamp range")
        << document(u"{\"id\":\"a\",\"title\":\"t\",\"body\":\"\",\"updatedAt\":\"2024-02-30T00:00:00Z\"}"_s)
        << msg(messages::timestampRange);
    QTest::newRow("empty id") << document(noteObject(u"  "_s)) << msg(messages::idEmptyOrTooLong);
    QTest::newRow("empty note")
        << document(
               u"{\"id\":\"a\",\"title\":\" \",\"body\":\"\\n\",\"url\":\" \",\"updatedAt\":\"2024-01-01T00:00:00Z\"}"_s)
        << msg(messages::noteEmpty);
    QTest::newRow("bad link") << document(noteObject(u"a"_s, u",\"url\":\"javascript:alert(1)\""_s))
                              << msg(messages::urlInvalid);
    // Elements are checked completely one after another. The bad link in the first is found before
    // the second, which is no object, is looked at.
    QTest::newRow("first failing element wins")
        << document(noteObject(u"a"_s, u",\"url\":\"x\""_s) + u",[]"_s) << msg(messages::urlInvalid);
    QTest::newRow("duplicate ids") << document(noteObject(u"a"_s) + u","_s + noteObject(u"a"_s))
                                   << msg(messages::duplicateId);
    // The id of the second note holds the JSON escape for a tab; decoded and trimmed it becomes a,
    // the same as the first.
    QTest::newRow("duplicate after trimming")
        << document(noteObject(u"a"_s) + u","_s + noteObject(u" a\\t"_s)) << msg(messages::duplicateId);
    QTest::newRow("escaped duplicate")
        << document(noteObject(u"ab"_s) + u","_s + noteObject(u"\\u0061b"_s)) << msg(messages::duplicateId);
}

void TestNotesDocument::refusedDocuments() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    QCOMPARE(validationMessage([&] { (void)parseNotesJson(text); }), message);
}

// The ids and urls columns run in parallel with the parsed notes, one entry for each note in
// document order.
void TestNotesDocument::acceptedDocuments_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("urls"); // "-" for no link
    QTest::newRow("empty collection")
        << u"{\"schemaVersion\":1,\"notes\":[]}"_s << QStringList() << QStringList();
    QTest::newRow("white space around and inside")
        << u" \r\n\t{ \"notes\" : [ ] , \"schemaVersion\" : 1 }\n "_s << QStringList() << QStringList();
    QTest::newRow("extra members ignored")
        << u"{\"x\":{\"y\":[1,2,{\"z\":null}]},\"schemaVersion\":1,\"notes\":[{\"extra\":[[[]]],\"id\":\"a\",\"title\":\"t\",\"body\":\"\",\"updatedAt\":\"2024-01-01T00:00:00Z\",\"n\":-1.5e3}]}"_s
        << QStringList{u"a"_s} << QStringList{u"-"_s};
    QTest::newRow("empty url means no link")
        << document(noteObject(u"a"_s, u",\"url\":\"\""_s)) << QStringList{u"a"_s} << QStringList{u"-"_s};
    QTest::newRow("blank url means no link") << document(noteObject(u"a"_s, u",\"url\":\" \\t \""_s))
                                             << QStringList{u"a"_s} << QStringList{u"-"_s};
    QTest::newRow("url trimmed") << document(noteObject(u"a"_s, u",\"url\":\" https://a.kr \""_s))
                                 << QStringList{u"a"_s} << QStringList{u"https://a.kr"_s};
    QTest::newRow("escaped key and value")
        << u"{\"schema\\u0056ersion\":1,\"notes\":[{\"\\u0069d\":\"\\ud55c\",\"title\":\"t\",\"body\":\"\",\"updatedAt\":\"2024-01-01T00:00:00Z\"}]}"_s
        << QStringList{u"한"_s} << QStringList{u"-"_s};
    QTest::newRow("ids differing in case are distinct")
        << document(noteObject(u"a"_s) + u","_s + noteObject(u"A"_s)) << QStringList{u"a"_s, u"A"_s}
        << QStringList{u"-"_s, u"-"_s};
    QTest::newRow("repeated key, last wins")
        << document(
               u"{\"id\":\"x\",\"id\":\"y\",\"title\":\"t\",\"body\":\"\",\"updatedAt\":\"2024-01-01T00:00:00Z\"}"_s)
        << QStringList{u"y"_s} << QStringList{u"-"_s};
    // The members may come in any order, and the integer rule concerns schemaVersion alone: 1.0
    // under another key does no harm.
    QTest::newRow("version written as 1 after other members")
        << u"{\"notes\":[],\"a\":1.0,\"schemaVersion\":1}"_s << QStringList() << QStringList();
}

void TestNotesDocument::acceptedDocuments() {
    QFETCH(QString, text);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, urls);
    const NoteList notes = parseNotesJson(text);
    // QCOMPARE returns from the function on failure, so a wrong number of notes ends the test here
    // and the loop cannot index past the expected lists.
    QCOMPARE(notes.size(), ids.size());
    for (qsizetype i = 0; i < notes.size(); ++i) {
        QCOMPARE(notes[i].id(), ids[i]);
        QCOMPARE(notes[i].url().value_or(u"-"_s), urls[i]);
    }
}

QTEST_APPLESS_MAIN(TestNotesDocument)
#include "tst_notes_document.moc"
