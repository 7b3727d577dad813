#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace notes::detail {

// The first character from p on (before end) that a JSON string cannot hold as it is: a quotation
// mark, a backslash or a control character, and with `surrogates` any surrogate code unit. Strings
// are mostly plain text, so this runs eight characters per step where the processor allows.
template <bool surrogates> inline const char16_t *findSpecial(const char16_t *p, const char16_t *end) {
    auto special = [](char16_t c) {
        return c == u'"' || c == u'\\' || c < 0x20 || (surrogates && (c & 0xF800) == 0xD800);
    };
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi16('"');
    const __m128i backslash = _mm_set1_epi16('\\');
    const __m128i controlMask = _mm_set1_epi16(short(0xFFE0));
    const __m128i surrogateMask = _mm_set1_epi16(short(0xF800));
    const __m128i surrogateBase = _mm_set1_epi16(short(0xD800));
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        __m128i hit = _mm_or_si128(_mm_cmpeq_epi16(v, quote), _mm_cmpeq_epi16(v, backslash));
        hit = _mm_or_si128(hit, _mm_cmpeq_epi16(_mm_and_si128(v, controlMask), zero));
        if constexpr (surrogates)
            hit = _mm_or_si128(hit, _mm_cmpeq_epi16(_mm_and_si128(v, surrogateMask), surrogateBase));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0) return p + __builtin_ctz(unsigned(mask)) / 2;
        p += 8;
    }
#endif
    while (p < end && !special(*p))
        ++p;
    return p;
}

} // namespace notes::detail
