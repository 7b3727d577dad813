/*
 * Checks the text form of note timestamps in both directions: writing an Instant as text, parsing
 * text into an Instant, and refusing what falls outside the form. Each data-driven test takes its
 * rows from the function of the same name ending in _data, and expected instants are counted in
 * microseconds since the Unix epoch. The write and read tables pin exact pairs, while the round
 * trip feeds the writer's output to the parser, so the two have to agree. Failures are compared by
 * validation message, which keeps apart a malformed text, a field out of range and a year that
 * cannot be written.
 */
#include "note_checks.h"

#include "note_fixtures.h"
#include "notes/timestamp.h"

#include <QTest>

using namespace Qt::StringLiterals;

using namespace notes;
using fixtures::jan2024;
using testsupport::at;
using testsupport::msg;
using testsupport::validationMessage;

namespace {
// Typed qint64 so that products are computed in 64 bits: 5400 * usPerSecond is 5,400,000,000, more
// than a 32-bit int holds.
constexpr qint64 usPerSecond = 1'000'000;
}

// Qt Test finds the tests through the private slots, so a new test or its _data function has to be
// declared there to run.
class TestTimestamp : public QObject {
    Q_OBJECT

private slots:
    void write_data();
    void write();
    void writeRefusesYearsOutsideTheForm();
    void read_data();
    void read();
    void refused_data();
    void refused();
    void roundTrip_data();
    void roundTrip();
};

void TestTimestamp::write_data() {
    QTest::addColumn<qint64>("us");
    QTest::addColumn<bool>("utc");
    QTest::addColumn<QString>("text");
    const qint64 march5 = 1709622489LL * usPerSecond; // 2024-03-05T07:08:09Z
    QTest::newRow("whole millisecond") << march5 + 120'000 << true << u"2024-03-05T07:08:09.120Z"_s;
    QTest::newRow("microseconds") << march5 + 120'034 << true << u"2024-03-05T07:08:09.120034Z"_s;
    QTest::newRow("midnight") << jan2024 << true << u"2024-01-01T00:00:00.000Z"_s;
    // The utc flag is false here, yet the text still ends in Z and carries no offset.
    QTest::newRow("local instant written in UTC") << jan2024 + 1 << false << u"2024-01-01T00:00:00.000001Z"_s;
    QTest::newRow("epoch") << qint64(0) << true << u"1970-01-01T00:00:00.000Z"_s;
    // One microsecond before zero has to borrow from the second, day and year, where plain
    // division rounding toward zero would give a negative fraction.
    QTest::newRow("before epoch") << qint64(-1) << true << u"1969-12-31T23:59:59.999999Z"_s;
    QTest::newRow("leap day") << 951782400LL * usPerSecond << true << u"2000-02-29T00:00:00.000Z"_s;
    // Both bounds are themselves writable; writeRefusesYearsOutsideTheForm() steps one microsecond
    // past each.
    QTest::newRow("first of year 0000") << earliestWritableUs << true << u"0000-01-01T00:00:00.000Z"_s;
    QTest::newRow("last of year 9999") << latestWritableUs << true << u"9999-12-31T23:59:59.999999Z"_s;
}

void TestTimestamp::write() {
    // QFETCH looks a column up by name and type, so both have to match the addColumn call.
    QFETCH(qint64, us);
    QFETCH(bool, utc);
    QFETCH(QString, text);
    const QString written = writeTimestamp(Instant::fromMicrosecondsSinceEpoch(us, utc));
    QCOMPARE(written, text);
    // The fraction has three digits for a whole millisecond and six otherwise: 20 characters for
    // date, time and Z, plus the dot and 3 or 6 digits. For -1 the remainder is -1, not 0, so 27
    // is expected.
    QCOMPARE(written.size(), us % 1000 == 0 ? 24 : 27);
}

void TestTimestamp::writeRefusesYearsOutsideTheForm() {
    QCOMPARE(validationMessage([] { (void)writeTimestamp(at(earliestWritableUs - 1)); }),
             msg(messages::timestampUnreadable));
    QCOMPARE(validationMessage([] { (void)writeTimestamp(at(latestWritableUs + 1)); }),
             msg(messages::timestampUnreadable));
}

void TestTimestamp::read_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("us");
    QTest::newRow("utc") << u"2024-01-01T00:00:00Z"_s << jan2024;
    QTest::newRow("plus nine") << u"2024-01-01T09:00:00+09:00"_s << jan2024;
    // The offset is subtracted to reach UTC: 00:30 minus -01:00 is 01:30, which is 5400 seconds
    // after midnight.
    QTest::newRow("minus one") << u"2024-01-01T00:30:00-01:00"_s << jan2024 + 5400 * usPerSecond;
    QTest::newRow("plus zero") << u"2024-01-01T00:00:00+00:00"_s << jan2024;
    QTest::newRow("minus zero") << u"2024-01-01T00:00:00-00:00"_s << jan2024;
    QTest::newRow("fraction of one digit") << u"2024-01-01T00:00:00.5Z"_s << jan2024 + 500'000;
    // Fraction digits count from the left, so .0123 is 12,300 microseconds and not 123.
    QTest::newRow("fraction 0123") << u"2024-01-01T00:00:00.0123Z"_s << jan2024 + 12'300;
    QTest::newRow("six fraction digits") << u"2024-01-01T00:00:00.123456Z"_s << jan2024 + 123'456;
    // 31 days of January and 28 of February put February 29 at 59 days after January 1; 43200
    // seconds more is noon.
    QTest::newRow("leap day 2024") << u"2024-02-29T12:00:00Z"_s
                                   << jan2024 + (59LL * 86400 + 43200) * usPerSecond;
    QTest::newRow("leap day 2000") << u"2000-02-29T12:00:00Z"_s << (951782400LL + 43200) * usPerSecond;
    QTest::newRow("offset +23:59") << u"2024-01-01T23:59:00+23:59"_s << jan2024;
    // 00:01 on December 31 plus 23:59 lands exactly on midnight of January 1.
    QTest::newRow("offset -23:59") << u"2023-12-31T00:01:00-23:59"_s << jan2024;
    QTest::newRow("year 0000 with negative offset")
        << u"0000-01-01T00:00:00-01:00"_s << earliestWritableUs + 3600 * usPerSecond;
    QTest::newRow("year 9999 with positive offset")
        << u"9999-12-31T23:59:59.999999+01:00"_s << latestWritableUs - 3600 * usPerSecond;
}

void TestTimestamp::read() {
    QFETCH(QString, text);
    QFETCH(qint64, us);
    const Instant instant = parseTimestamp(text);
    QCOMPARE(instant.microsecondsSinceEpoch(), us);
    // The result is in UTC even when the text had an offset; the offset itself is not kept.
    QVERIFY(instant.isUtc());
}

void TestTimestamp::refused_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // The form message is for text of the wrong shape, the range message for well-shaped text with
    // an impossible field.
    const QString form = msg(messages::timestampFormat);
    const QString range = msg(messages::timestampRange);
    const QString unreadable = msg(messages::timestampUnreadable);
    QTest::newRow("no zone") << u"2024-01-01T00:00:00"_s << form;
    QTest::newRow("small t") << u"2024-01-01t00:00:00Z"_s << form;
    QTest::newRow("small z") << u"2024-01-01T00:00:00z"_s << form;
    QTest::newRow("space for T") << u"2024-01-01 00:00:00Z"_s << form;
    QTest::newRow("comma before fraction") << u"2024-01-01T00:00:00,5Z"_s << form;
    QTest::newRow("seven fraction digits") << u"2024-01-01T00:00:00.1234567Z"_s << form;
    QTest::newRow("dot without digits") << u"2024-01-01T00:00:00.Z"_s << form;
    QTest::newRow("offset without colon") << u"2024-01-01T00:00:00+0900"_s << form;
    QTest::newRow("offset without minutes") << u"2024-01-01T00:00:00+09"_s << form;
    QTest::newRow("five digit year") << u"12024-01-01T00:00:00Z"_s << form;
    QTest::newRow("signed year") << u"+2024-01-01T00:00:00Z"_s << form;
    QTest::newRow("leading space") << u" 2024-01-01T00:00:00Z"_s << form;
    // In a regular expression, $ by default also matches before a final line feed, so this row
    // holds the parser to the very end of the text.
    QTest::newRow("trailing line feed") << u"2024-01-01T00:00:00Z\n"_s << form;
    // QChar::isDigit() is true for this character, so only ASCII digits may count.
    QTest::newRow("arabic-indic digit") << u"202\u0664-01-01T00:00:00Z"_s << form;
    QTest::newRow("fullwidth digit") << u"２024-01-01T00:00:00Z"_s << form;
    QTest::newRow("no seconds") << u"2024-01-01T00:00Z"_s << form;
    QTest::newRow("empty") << QString() << form;
    QTest::newRow("date only") << u"2024-01-01"_s << form;
    QTest::newRow("Z and offset") << u"2024-01-01T00:00:00Z+09:00"_s << form;
    QTest::newRow("month 00") << u"2024-00-01T00:00:00Z"_s << range;
    QTest::newRow("month 13") << u"2024-13-01T00:00:00Z"_s << range;
    QTest::newRow("day 00") << u"2024-01-00T00:00:00Z"_s << range;
    QTest::newRow("feb 29 2023") << u"2023-02-29T12:00:00Z"_s << range;
    // 1900 is divisible by 100 but not by 400, so it has no February 29, unlike 2000 in
    // read_data().
    QTest::newRow("feb 29 1900") << u"1900-02-29T12:00:00Z"_s << range;
    QTest::newRow("april 31") << u"2024-04-31T00:00:00Z"_s << range;
    QTest::newRow("hour 24") << u"2024-01-01T24:00:00Z"_s << range;
    QTest::newRow("minute 60") << u"2024-01-01T00:60:00Z"_s << range;
    QTest::newRow("leap second") << u"2024-01-01T00:00:60Z"_s << range;
    QTest::newRow("offset +24:00") << u"2024-01-01T00:00:00+24:00"_s << range;
    QTest::newRow("offset +09:60") << u"2024-01-01T00:00:00+09:60"_s << range;
    QTest::newRow("bad month before bad hour") << u"2024-13-01T25:00:00Z"_s << range;
    // Local times that an offset carries out of the four-digit years in UTC.
    QTest::newRow("before year 0000 in UTC") << u"0000-01-01T00:30:00+01:00"_s << unreadable;
    // 23:30 plus one hour is 00:30 on the first day of year 10000.
    QTest::newRow("after year 9999 in UTC") << u"9999-12-31T23:30:00-01:00"_s << unreadable;
}

void TestTimestamp::refused() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    QCOMPARE(validationMessage([&] { (void)parseTimestamp(text); }), message);
}

void TestTimestamp::roundTrip_data() {
    QTest::addColumn<qint64>("us");
    QTest::addColumn<bool>("utc");
    // Instants across the whole range, on and off whole milliseconds, in both presentations.
    for (qint64 us : {earliestWritableUs, earliestWritableUs + 1, -62135596800LL * usPerSecond + 999,
                      qint64(-1), qint64(0), 951868799999999LL, jan2024 + 123'456, 4102444800LL * usPerSecond,
                      latestWritableUs - 999, latestWritableUs}) {
        // The instant is part of the row name, so a failure shows which value and presentation
        // broke.
        QTest::addRow("%lld utc", us) << us << true;
        QTest::addRow("%lld local", us) << us << false;
    }
}

void TestTimestamp::roundTrip() {
    QFETCH(qint64, us);
    QFETCH(bool, utc);
    const Instant read = parseTimestamp(writeTimestamp(Instant::fromMicrosecondsSinceEpoch(us, utc)));
    QCOMPARE(read.microsecondsSinceEpoch(), us);
    // Rows that start as local come back as UTC: the round trip keeps the instant, not the
    // presentation.
    QVERIFY(read.isUtc());
}

QTEST_APPLESS_MAIN(TestTimestamp)
#include "tst_timestamp.moc"
