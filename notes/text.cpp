#include "text.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace notes {

bool isTrimmedSpace(char16_t c) {
    if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    if (c < 0x85) return false;
    switch (c) {
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

QStringView trimmed(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmedSpace(text[begin].unicode()))
        ++begin;
    while (end > begin && isTrimmedSpace(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

QString trimmed(const QString &text) {
    const QStringView view = trimmed(QStringView(text));
    if (view.size() == text.size()) return text; // shares the data instead of copying it
    return view.toString();
}

namespace {

#if defined(__SSE2__)
qsizetype sumLanes(__m128i v) {
    alignas(16) qint16 lanes[8];
    _mm_store_si128(reinterpret_cast<__m128i *>(lanes), v);
    qsizetype sum = 0;
    for (qint16 lane : lanes)
        sum += lane;
    return sum;
}
#endif

} // namespace

qsizetype utf8Length(QStringView text) {
    // 1 byte below U+0080, 2 below U+0800, 3 from there on (which is also what an unpaired
    // surrogate costs as U+FFFD); a lead surrogate directly followed by a trail is one 4-byte
    // sequence instead of two 3-byte ones. Counted without a branch on the characters, eight at
    // a time where the processor allows.
    const char16_t *p = text.utf16();
    const qsizetype n = text.size();
    qsizetype bytes = n;
    qsizetype pairs = 0;
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i from80 = _mm_set1_epi16(short(0xFF80));
    const __m128i from800 = _mm_set1_epi16(short(0xF800));
    const __m128i surrogateBits = _mm_set1_epi16(short(0xFC00));
    const __m128i lead = _mm_set1_epi16(short(0xD800));
    const __m128i trail = _mm_set1_epi16(short(0xDC00));
    // Each block reads one character past its end (the partner of a lead surrogate) and keeps its
    // counts in 16-bit lanes, so it stops well before a lane could overflow.
    while (n - i >= 9) {
        const qsizetype blocks = std::min<qsizetype>((n - i - 1) / 8, 4096);
        __m128i below80 = zero; // minus the characters below U+0080, per lane
        __m128i below800 = zero;
        __m128i pairLanes = zero; // minus the surrogate pairs, per lane
        for (qsizetype b = 0; b < blocks; ++b, i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 1));
            below80 = _mm_add_epi16(below80, _mm_cmpeq_epi16(_mm_and_si128(v, from80), zero));
            below800 = _mm_add_epi16(below800, _mm_cmpeq_epi16(_mm_and_si128(v, from800), zero));
            const __m128i isLead = _mm_cmpeq_epi16(_mm_and_si128(v, surrogateBits), lead);
            const __m128i isTrail = _mm_cmpeq_epi16(_mm_and_si128(next, surrogateBits), trail);
            pairLanes = _mm_add_epi16(pairLanes, _mm_and_si128(isLead, isTrail));
        }
        bytes += 2 * 8 * blocks + sumLanes(below80) + sumLanes(below800);
        pairs -= sumLanes(pairLanes);
    }
#endif
    for (; i < n; ++i) {
        const char16_t c = p[i];
        bytes += (c >= 0x80) + (c >= 0x800);
        const char16_t next = i + 1 < n ? p[i + 1] : char16_t(0);
        pairs += ((c & 0xFC00) == 0xD800) & ((next & 0xFC00) == 0xDC00);
    }
    return bytes - 2 * pairs;
}

} // namespace notes
