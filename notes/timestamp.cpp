/*
 * Writes instants as fixed UTC text and reads the strict profile back. Writing goes from epoch
 * microseconds through a day number and the time of day to digits in a stack buffer. Reading runs
 * matchForm, then inRange on the same Fields, and then converts local time and offset to UTC. Both
 * directions apply the same microsecond bounds, so an instant that was read can be written again.
 */
#include "timestamp.h"

#include "note_validation_exception.h"

namespace notes {
namespace {

constexpr bool isLeapYear(qint64 year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12 because it indexes the table; inRange tests that before calling.
constexpr unsigned daysInMonth(qint64 year, unsigned month) {
    constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Checked at compile time: a leap day survives the round trip, and the epoch is day 0.
static_assert(civilFromDays(daysFromCivil(2024, 2, 29)).day == 29);
static_assert(daysFromCivil(1970, 1, 1) == 0);

// Fills from the right, so short values get leading zeros (7 at width 3 gives 007), then moves out
// past the field. Digits beyond the width would be dropped, and value must not be negative.
void appendDigits(char16_t *&out, qint64 value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char16_t(u'0' + value % 10);
        value /= 10;
    }
    out += width;
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Reads `count` ASCII digits at text[pos]; -1 when any of them is not a digit.
int digitsAt(QStringView text, qsizetype pos, int count) {
    if (pos + count > text.size()) return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[pos + i].unicode();
        if (!isDigit(c)) return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

bool charAt(QStringView text, qsizetype pos, char16_t c) {
    return pos < text.size() && text[pos].unicode() == c;
}

// The parts as written in the text, before any range check; the defaults describe a time with "Z"
// and no fraction.
struct Fields {
    int year, month, day, hour, minute, second;
    int microsecond = 0;
    bool utc = true;
    int offsetSign = 1, offsetHours = 0, offsetMinutes = 0;
};

// The whole text must have the form; anything else is the form message.
bool matchForm(QStringView text, Fields &f) {
    // Reading at fixed positions is fine for short text, since digitsAt returns -1 past the end.
    // The separators between the fields are checked afterwards.
    f.year = digitsAt(text, 0, 4);
    f.month = digitsAt(text, 5, 2);
    f.day = digitsAt(text, 8, 2);
    f.hour = digitsAt(text, 11, 2);
    f.minute = digitsAt(text, 14, 2);
    f.second = digitsAt(text, 17, 2);
    if (f.year < 0 || f.month < 0 || f.day < 0 || f.hour < 0 || f.minute < 0 || f.second < 0) return false;
    if (!charAt(text, 4, u'-') || !charAt(text, 7, u'-') || !charAt(text, 10, u'T') ||
        !charAt(text, 13, u':') || !charAt(text, 16, u':'))
        return false;
    qsizetype pos = 19;
    if (charAt(text, pos, u'.')) {
        ++pos;
        int digits = 0;
        int fraction = 0;
        // Stops after six digits; a seventh is then neither "Z" nor a sign, so the text is refused
        // rather than rounded.
        while (pos < text.size() && isDigit(text[pos].unicode()) && digits < 6) {
            fraction = fraction * 10 + (text[pos].unicode() - u'0');
            ++digits;
            ++pos;
        }
        if (digits == 0) return false;
        // Scales to microseconds: ".5" reads as 5 with one digit and becomes 500000.
        for (int i = digits; i < 6; ++i)
            fraction *= 10;
        f.microsecond = fraction;
    }
    if (charAt(text, pos, u'Z')) return pos + 1 == text.size();
    if (!charAt(text, pos, u'+') && !charAt(text, pos, u'-')) return false;
    f.utc = false;
    f.offsetSign = text[pos].unicode() == u'-' ? -1 : 1;
    f.offsetHours = digitsAt(text, pos + 1, 2);
    f.offsetMinutes = digitsAt(text, pos + 4, 2);
    // The end must fall right after the offset minutes, so trailing text fails.
    return f.offsetHours >= 0 && f.offsetMinutes >= 0 && charAt(text, pos + 3, u':') &&
           pos + 6 == text.size();
}

// The month test has to come before daysInMonth. Hour 24 and second 60 are refused.
bool inRange(const Fields &f) {
    return f.month >= 1 && f.month <= 12 && f.day >= 1 &&
           unsigned(f.day) <= daysInMonth(f.year, unsigned(f.month)) && f.hour <= 23 && f.minute <= 59 &&
           f.second <= 59 && (f.utc || (f.offsetHours <= 23 && f.offsetMinutes <= 59));
}

} // namespace

void appendTimestamp(QString &out, Instant instant) {
    const qint64 us = instant.toUtc().microsecondsSinceEpoch();
    if (us < earliestWritableUs || us > latestWritableUs) throwValidation(messages::timestampUnreadable);
    // Rounds toward negative infinity, where plain division would round toward zero. For us = -1
    // this gives day -1 and 86399999999 microseconds within the day, the last microsecond of
    // 1969-12-31.
    const qint64 days = us >= 0 ? us / microsecondsPerDay : -((-us - 1) / microsecondsPerDay) - 1;
    const qint64 inDay = us - days * microsecondsPerDay;
    const CivilDate date = civilFromDays(days);
    const qint64 secondsInDay = inDay / 1'000'000;
    const qint64 micros = inDay % 1'000'000;

    // Exactly the longest form: 20 characters through the dot, six fraction digits and "Z".
    char16_t buffer[27];
    char16_t *p = buffer;
    appendDigits(p, date.year, 4);
    *p++ = u'-';
    appendDigits(p, date.month, 2);
    *p++ = u'-';
    appendDigits(p, date.day, 2);
    *p++ = u'T';
    appendDigits(p, secondsInDay / 3600, 2);
    *p++ = u':';
    appendDigits(p, secondsInDay / 60 % 60, 2);
    *p++ = u':';
    appendDigits(p, secondsInDay % 60, 2);
    *p++ = u'.';
    appendDigits(p, micros / 1000, 3);
    // Microseconds 120000 end in ".120Z", 120005 in ".120005Z".
    if (micros % 1000 != 0) appendDigits(p, micros % 1000, 3);
    *p++ = u'Z';
    out.append(reinterpret_cast<const QChar *>(buffer), p - buffer);
}

QString writeTimestamp(Instant instant) {
    QString out;
    appendTimestamp(out, instant);
    return out;
}

Instant parseTimestamp(QStringView text) {
    Fields f{};
    // Form comes before range, so inRange sees fully parsed fields and the two kinds of error keep
    // separate messages.
    if (!matchForm(text, f)) throwValidation(messages::timestampFormat);
    if (!inRange(f)) throwValidation(messages::timestampRange);
    // The sign covers hours and minutes together: "-05:30" gives -330.
    const qint64 offsetMinutes = f.utc ? 0 : f.offsetSign * (qint64(f.offsetHours) * 60 + f.offsetMinutes);
    const qint64 localSeconds = daysFromCivil(f.year, unsigned(f.month), unsigned(f.day)) * 86400 +
                                qint64(f.hour) * 3600 + qint64(f.minute) * 60 + f.second;
    // Local time is ahead of UTC by the offset, so it is subtracted: 09:00 at "+09:00" becomes
    // 00:00 UTC.
    const qint64 us = (localSeconds - offsetMinutes * 60) * 1'000'000 + f.microsecond;
    // An offset can carry a local time of year 0000 or 9999 across the end of the four-digit
    // years in UTC; such an instant could never be written back, so it is not read either.
    if (us < earliestWritableUs || us > latestWritableUs) throwValidation(messages::timestampUnreadable);
    return Instant::fromMicrosecondsSinceEpoch(us, true);
}

} // namespace notes
