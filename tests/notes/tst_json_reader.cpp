/*
 * Feeds texts to readNotesDocumentJson and checks which ones it refuses with JsonSyntaxError, how
 * it decodes string escapes and which numbers it reports as integers. The tests come as pairs of
 * Qt Test slots: the _data slot fills a table, and the slot of the same name runs once per row.
 * The syntax and nesting tests look at acceptance alone, through readsAsJson, while the escape and
 * integer tests walk the returned JsonValue tree. No state passes from one row to the next.
 */
#include "note_checks.h"

#include "notes/json_reader.h"

#include <QTest>

using namespace Qt::StringLiterals;

using namespace notes;
using testsupport::msg;
using testsupport::validationMessage;

namespace {

// Only JsonSyntaxError counts as a refusal; an exception of an unrelated type leaves this function
// and cannot pass for bad syntax. The result is dropped because texts of the wrong shape, such as
// a bare 1, must read as JSON here too.
bool readsAsJson(const QString &text) {
    try {
        (void)readNotesDocumentJson(text, maxNoteCount);
        return true;
    } catch (const JsonSyntaxError &) {
        return false;
    }
}

} // namespace

// The reader decides alone whether a text is JSON, whatever the text holds; these rows put each
// construct both at the root and inside the parts of the document that are kept or dropped.
class TestJsonReader : public QObject {
    Q_OBJECT

private slots:
    void syntax_data();
    void syntax();
    void deepNestingNeitherCrashesNorRecurses_data();
    void deepNestingNeitherCrashesNorRecurses();
    void escapesDecode_data();
    void escapesDecode();
    void integers_data();
    void integers();
};

void TestJsonReader::syntax_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("valid");
    const QList<std::pair<const char *, bool>> rows = {
        {"null", true},
        {"true", true},
        {"false", true},
        {"0", true},
        {"-0", true},
        {"12", true},
        {"-12.5e+3", true},
        {"1E-2", true},
        {"0.0", true},
        {"1e5", true},
        {"[]", true},
        {"{}", true},
        {"[1,[2,[3]],{\"a\":{}}]", true},
        {"\"\"", true},
        {"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\uD834\\uDD1E\"", true},
        {"\"\\udead\"", true},
        {"\"\\uDBFF\\uDBFF\"", true},
        {"\"/\"", true},
        {" [ 1 , 2 ] ", true},
        {"{\"a\":1,\"a\":2}", true},
        {"\"\x7f\"", true},
        {"123456789012345678901234567890", true},
        {"1e99999", true},
        {"-1e-99999", true},
        // invalid
        {"", false},
        {"nul", false},
        {"True", false},
        {"NaN", false},
        {"Infinity", false},
        {"-", false},
        {"+1", false},
        {"01", false},
        {"-01", false},
        {"1.", false},
        {".5", false},
        {"1e", false},
        {"1e+", false},
        {"0x10", false},
        {"1 2", false},
        {"[1,]", false},
        {"[,1]", false},
        {"[1 2]", false},
        {"{\"a\":1,}", false},
        {"{\"a\" 1}", false},
        {"{a:1}", false},
        {"{'a':1}", false},
        {"{1:1}", false},
        {"{\"a\"}", false},
        {"[", false},
        {"]", false},
        {"{", false},
        {"[1", false},
        {"{\"a\":1", false},
        {"\"abc", false},
        {"\"\\x\"", false},
        {"\"\\u12\"", false},
        {"\"\\u12g4\"", false},
        {"\"\\", false},
        {"\"\\u", false},
        {"'a'", false},
        {"[1]]", false},
        {"{}}", false},
        {"[true false]", false},
        {"\"\t\"", false},
        {"\"\n\"", false},
        {"/* c */ 1", false},
        {"1 // c", false},
        {"[1,,2]", false},
    };
    // The text doubles as the row name, so a failure shows the JSON at fault. A narrow string ends
    // at its first NUL, which is why the texts holding one are put together as QString below.
    for (const auto &[value, valid] : rows)
        QTest::newRow(value) << QString::fromUtf8(value) << valid;
    QTest::newRow("NUL in string") << u"\"a"_s + QChar(0) + u"b\""_s << false;
    QTest::newRow("NUL after value") << u"1"_s + QChar(0) << false;
    // JSON takes only space, tab, line feed and carriage return as white space, so these three are
    // refused even though other definitions of white space include some of them.
    QTest::newRow("byte order mark") << u"\ufeff{}"_s << false;
    QTest::newRow("non-breaking space as white space") << u"\u00a0{}"_s << false;
    QTest::newRow("form feed as white space") << u"\f{}"_s << false;
    QTest::newRow("Hangul in string") << u"\"한글\""_s << true;
    QTest::newRow("lone surrogate in string") << u"\""_s + QChar(0xDC00) + u"\""_s << true;
    QTest::newRow("lone surrogate outside string") << QString(QChar(0xD800)) << false;
    QTest::newRow("fullwidth digit") << u"１"_s << false;
}

// All the spots must agree with the row, since syntax is judged without regard to shape. For the
// row "1 2" the second check reads {"x":1 2,"schemaVersion":1,"notes":[]}, which fails although x
// is a member nobody needs.
void TestJsonReader::syntax() {
    QFETCH(QString, value);
    QFETCH(bool, valid);
    QCOMPARE(readsAsJson(value), valid);
    QCOMPARE(readsAsJson(u"{\"x\":"_s + value + u",\"schemaVersion\":1,\"notes\":[]}"_s), valid);
    QCOMPARE(readsAsJson(u"{\"schemaVersion\":"_s + value + u",\"notes\":[]}"_s), valid);
    QCOMPARE(readsAsJson(u"{\"schemaVersion\":1,\"notes\":"_s + value + u"}"_s), valid);
    QCOMPARE(
        readsAsJson(u"{\"schemaVersion\":1,\"notes\":[{\"id\":"_s + value + u",\"q\":"_s + value + u"}]}"_s),
        valid);
    if (!value.isEmpty()) { // "[" + "" + "]" is an empty array, not an array of nothing
        QCOMPARE(readsAsJson(u"{\"schemaVersion\":1,\"notes\":["_s + value + u"]}"_s), valid);
        QCOMPARE(readsAsJson(u"[[[[{\"a\":["_s + value + u"]}]]]]"_s), valid);
    }
    // Through the document reader: valid JSON never gets the invalid-JSON message.
    const QString message = validationMessage([&] { (void)parseNotesJson(value); });
    // The comparison also demands the reverse: invalid text must end in exactly this message. A
    // bare 1 ends in the wrong-root message instead, so it counts as valid JSON.
    QCOMPARE(message == msg(messages::invalidJson), !valid);
}

void TestJsonReader::deepNestingNeitherCrashesNorRecurses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // Reading with one call per level would need a million stack frames and could end the process
    // instead of failing a row.
    const qsizetype depth = 1'000'000;
    QTest::newRow("million arrays") << QString(depth, u'[') + QString(depth, u']') << true;
    QTest::newRow("million arrays, one unclosed") << QString(depth, u'[') + QString(depth - 1, u']') << false;
    QTest::newRow("two million opening brackets") << QString(2 * depth, u'[') << false;
    QTest::newRow("nested objects") << QString(u"{\"a\":"_s).repeated(300'000) + u"1"_s +
                                           QString(300'000, u'}')
                                    << true;
    QTest::newRow("nested in a note") << u"{\"schemaVersion\":1,\"notes\":[{\"x\":"_s + QString(depth, u'[') +
                                             QString(depth, u']') + u"}]}"_s
                                      << true;
    // Opening and closing brackets balance at 1000 each, so counting depth alone would accept this
    // text; the reader has to remember which kind of bracket it opened last.
    QTest::newRow("mismatched close") << QString(1000, u'[') + u"}"_s + QString(999, u']') << false;
}

// Whatever tree the reader returns is also destroyed inside readsAsJson, so taking it down at this
// depth is part of the check.
void TestJsonReader::deepNestingNeitherCrashesNorRecurses() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(readsAsJson(text), valid);
}

// The json column holds only what stands between the quotes of a string; the test wraps it into a
// title.
void TestJsonReader::escapesDecode_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("short escapes") << u"\\\"\\\\\\/\\b\\f\\n\\r\\t"_s << u"\"\\/\b\f\n\r\t"_s;
    QTest::newRow("unicode, both cases") << u"\\u00E9\\uac00"_s << u"é가"_s;
    QTest::newRow("escaped pair") << u"\\ud83d\\ude00"_s << u"😀"_s;
    // A lone surrogate must come through unchanged, not replaced by U+FFFD.
    QTest::newRow("lone lead") << u"a\\ud800b"_s << u"a"_s + QChar(0xD800) + u"b"_s;
    QTest::newRow("lone trail") << u"\\udc00"_s << QString(QChar(0xDC00));
    QTest::newRow("escaped NUL") << u"\\u0000"_s << QString(QChar(0));
    QTest::newRow("long plain run after an escape")
        << u"\\n"_s + QString(100, u'가') << u"\n"_s + QString(100, u'가');
}

void TestJsonReader::escapesDecode() {
    QFETCH(QString, json);
    QFETCH(QString, decoded);
    // This note has a title and nothing else, and the reader still returns it: required members
    // are checked by parseNotesJson, not at this level.
    const JsonValue root = readNotesDocumentJson(
        u"{\"schemaVersion\":1,\"notes\":[{\"title\":\""_s + json + u"\"}]}"_s, maxNoteCount);
    const JsonValue *title = root.member(u"notes")->elements().at(0).member(u"title");
    QVERIFY(title && title->isString());
    QCOMPARE(title->string(), decoded);
}

// What counts is how a number is written, not its value: 1.0, 1e0 and 10E-1 all equal 1 but give
// no integer. The value column is read only where isInteger is true.
void TestJsonReader::integers_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("isInteger");
    QTest::addColumn<qint64>("value");
    QTest::newRow("1") << u"1"_s << true << qint64(1);
    QTest::newRow("-0") << u"-0"_s << true << qint64(0);
    QTest::newRow("1.0") << u"1.0"_s << false << qint64(0);
    QTest::newRow("1e0") << u"1e0"_s << false << qint64(0);
    QTest::newRow("10E-1") << u"10E-1"_s << false << qint64(0);
    // This is 2^64 + 1, so arithmetic that wrapped around at 64 bits would report 1, which is the
    // accepted schema version.
    QTest::newRow("beyond 64 bits") << u"18446744073709551617"_s << false << qint64(0);
}

void TestJsonReader::integers() {
    QFETCH(QString, number);
    QFETCH(bool, isInteger);
    QFETCH(qint64, value);
    const JsonValue root = readNotesDocumentJson(u"{\"schemaVersion\":"_s + number + u"}"_s, maxNoteCount);
    const JsonValue *version = root.member(u"schemaVersion");
    QVERIFY(version && version->type() == JsonType::Number);
    QCOMPARE(version->integer().has_value(), isInteger);
    if (isInteger) QCOMPARE(*version->integer(), value);
}

QTEST_APPLESS_MAIN(TestJsonReader)
#include "tst_json_reader.moc"
