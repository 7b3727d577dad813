#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace notes::detail {

#if defined(__SSE2__)
// Two bits per character of the eight in v that a JSON string cannot hold as they are: a quotation
// mark, a backslash or a control character, and with `surrogates` any surrogate code unit.
template <bool surrogates> inline int specialMask(__m128i v) {
    __m128i hit =
        _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('"')), _mm_cmpeq_epi16(v, _mm_set1_epi16('\\')));
    hit = _mm_or_si128(hit,
                       _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xFFE0))), _mm_setzero_si128()));
    if constexpr (surrogates)
        hit = _mm_or_si128(hit, _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xF800))),
                                                _mm_set1_epi16(short(0xD800))));
    return _mm_movemask_epi8(hit);
}
#endif

// The first character from p on (before end) that specialMask picks out. Strings are mostly plain
// text, so this runs eight characters per step where the processor allows.
template <bool surrogates> inline const char16_t *findSpecial(const char16_t *p, const char16_t *end) {
    auto special = [](char16_t c) {
        return c == u'"' || c == u'\\' || c < 0x20 || (surrogates && (c & 0xF800) == 0xD800);
    };
#if defined(__SSE2__)
    while (end - p >= 8) {
        const int mask = specialMask<surrogates>(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
        if (mask != 0) return p + __builtin_ctz(unsigned(mask)) / 2;
        p += 8;
    }
#endif
    while (p < end && !special(*p))
        ++p;
    return p;
}

} // namespace notes::detail
