#include "date_label.h"

#include "notes/timestamp.h"

#include <QDateTime>
#include <QTimeZone>

namespace ui {

namespace {

constexpr qint64 microsecondsPerSecond = 1'000'000;
constexpr auto editedSuffix = u" 수정";

qint64 floorDiv(qint64 value, qint64 divisor) {
    const qint64 quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

QString twoDigits(qint64 value) {
    return QString::number(value).rightJustified(2, u'0');
}

} // namespace

// Only the zone's offset comes from Qt; the calendar fields come from the notes layer's own
// proleptic arithmetic, because Qt's calendar has no year 0 and a note may be dated in it.
QString formatDate(notes::Instant instant) {
    const qint64 us = instant.microsecondsSinceEpoch();
    const qint64 seconds = floorDiv(us, microsecondsPerSecond);
    const int offset = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::systemTimeZone()).offsetFromUtc();
    const qint64 local = seconds + offset;
    const qint64 days = floorDiv(local, 86400);
    const qint64 inDay = local - days * 86400;
    const notes::CivilDate date = notes::civilFromDays(days);
    return QString::number(date.year) + u'-' + twoDigits(date.month) + u'-' + twoDigits(date.day) + u' ' +
           twoDigits(inDay / 3600) + u':' + twoDigits(inDay % 3600 / 60) + QString::fromUtf16(editedSuffix);
}

} // namespace ui
