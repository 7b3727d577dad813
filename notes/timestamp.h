#pragma once

#include "instant.h"

#include <QString>

namespace notes {

// The fixed UTC text form: "YYYY-MM-DDTHH:MM:SS.mmmZ", or ".mmmuuuZ" when the microseconds within
// the millisecond are not zero. Throws NoteValidationException for an instant outside the UTC years
// 0000 to 9999, which the form cannot express and the reader would refuse.
[[nodiscard]] QString writeTimestamp(Instant instant);
void appendTimestamp(QString &out, Instant instant);

// The strict reader: the profile of ISO 8601 above, with "Z" or a "+HH:MM"/"-HH:MM" offset and one
// to six fraction digits. Returns a UTC instant or throws NoteValidationException.
[[nodiscard]] Instant parseTimestamp(QStringView text);

// Proleptic Gregorian calendar arithmetic, exact for every year an Instant can reach.
[[nodiscard]] constexpr qint64 daysFromCivil(qint64 year, unsigned month, unsigned day) {
    year -= month <= 2;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const auto yoe = unsigned(year - era * 400);
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

struct CivilDate {
    qint64 year;
    unsigned month;
    unsigned day;
};

[[nodiscard]] constexpr CivilDate civilFromDays(qint64 days) {
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const auto doe = unsigned(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned day = doy - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    return {qint64(yoe) + era * 400 + (month <= 2), month, day};
}

inline constexpr qint64 microsecondsPerDay = 86'400'000'000LL;
// The first and the last instant whose UTC date has a four-digit year.
inline constexpr qint64 earliestWritableUs = daysFromCivil(0, 1, 1) * microsecondsPerDay;
inline constexpr qint64 latestWritableUs = daysFromCivil(10000, 1, 1) * microsecondsPerDay - 1;

} // namespace notes
