#pragma once

#include <QtGlobal>

#include <compare>

namespace notes {

// A point in time with microsecond resolution. Order and equality look at the count only; the
// flag says how the instant is presented (UTC or local time) and never changes which instant it is.
class Instant {
public:
    constexpr Instant() = default;

    [[nodiscard]] static constexpr Instant fromMicrosecondsSinceEpoch(qint64 us, bool isUtc = true) {
        Instant i;
        i.m_us = us;
        i.m_utc = isUtc;
        return i;
    }
    [[nodiscard]] static Instant nowUtc();

    [[nodiscard]] constexpr qint64 microsecondsSinceEpoch() const { return m_us; }
    [[nodiscard]] constexpr bool isUtc() const { return m_utc; }
    [[nodiscard]] constexpr Instant toUtc() const { return fromMicrosecondsSinceEpoch(m_us, true); }

    friend constexpr bool operator==(Instant a, Instant b) { return a.m_us == b.m_us; }
    friend constexpr std::strong_ordering operator<=>(Instant a, Instant b) { return a.m_us <=> b.m_us; }

private:
    qint64 m_us = 0;
    bool m_utc = true;
};

} // namespace notes
