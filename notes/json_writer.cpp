#include "json_writer.h"

#include "text.h"
#include "utf16_scan.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace notes {
namespace {

constexpr char16_t hexDigits[] = u"0123456789abcdef";

char16_t *writeUnicodeEscape(char16_t *out, char16_t c) {
    *out++ = u'\\';
    *out++ = u'u';
    *out++ = hexDigits[(c >> 12) & 0xF];
    *out++ = hexDigits[(c >> 8) & 0xF];
    *out++ = hexDigits[(c >> 4) & 0xF];
    *out++ = hexDigits[c & 0xF];
    return out;
}

char16_t *writeControlEscape(char16_t *out, char16_t c) {
    char16_t letter = 0;
    switch (c) {
    case u'\b':
        letter = u'b';
        break;
    case u'\t':
        letter = u't';
        break;
    case u'\n':
        letter = u'n';
        break;
    case u'\f':
        letter = u'f';
        break;
    case u'\r':
        letter = u'r';
        break;
    default:
        return writeUnicodeEscape(out, c);
    }
    *out++ = u'\\';
    *out++ = letter;
    return out;
}

#if defined(__SSE2__)
qsizetype sumLanes(__m128i v) {
    __m128i sum = _mm_madd_epi16(v, _mm_set1_epi16(1));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(sum);
}
#endif

// UTF-8 bytes of characters that hold no surrogate.
qsizetype plainUtf8Length(const char16_t *p, qsizetype count) {
    qsizetype bytes = count;
    for (qsizetype i = 0; i < count; ++i)
        bytes += (p[i] >= 0x80) + (p[i] >= 0x800);
    return bytes;
}

} // namespace

JsonWriter::JsonWriter(qsizetype expectedSize) {
    m_buffer.resize(std::max<qsizetype>(expectedSize, 64));
}

char16_t *JsonWriter::reserve(qsizetype count) {
    // Grows by half: the estimate is usually close, and doubling a buffer of a 2 MiB document
    // would touch megabytes that are never written.
    if (m_size + count > m_buffer.size())
        m_buffer.resize(std::max(m_buffer.size() + m_buffer.size() / 2, m_size + count));
    return reinterpret_cast<char16_t *>(m_buffer.data()) + m_size;
}

void JsonWriter::ascii(QStringView text) {
    Q_ASSERT(std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }));
    m_utf8Bytes += text.size();
    char16_t *out = reserve(text.size());
    std::copy_n(text.utf16(), text.size(), out);
    m_size += text.size();
}

void JsonWriter::string(QStringView text) {
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    // Room for the whole text as it is, both quotes, one block of eight that the copying loop may
    // store past what it keeps, and a margin for escapes that is topped up when it runs low.
    constexpr qsizetype escapeMargin = 96;
    char16_t *out = reserve(text.size() + 2 + 8 + escapeMargin);
    qsizetype margin = escapeMargin;
    *out++ = u'"';
#if defined(__SSE2__)
    const __m128i from80 = _mm_set1_epi16(short(0xFF80));
    const __m128i from800 = _mm_set1_epi16(short(0xF800));
    const __m128i zero = _mm_setzero_si128();
    // The UTF-8 size of the copied blocks, counted in 16-bit lanes that are emptied before they fill.
    __m128i below80 = zero;
    __m128i below800 = zero;
    qsizetype blocks = 0;
#endif
    for (;;) {
        bool atSpecial = false;
#if defined(__SSE2__)
        // Copies eight characters per step and keeps those before the first that needs a look.
        while (end - p >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), v);
            const int mask = detail::specialMask<true>(v);
            if (mask != 0) {
                const int clean = __builtin_ctz(unsigned(mask)) / 2;
                // Two mask bits per character: count the wide ones before the special one.
                const unsigned before = (1u << (2 * clean)) - 1;
                const unsigned wide =
                    ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, from80), zero))) & before;
                const unsigned wider =
                    ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, from800), zero))) & before;
                m_utf8Bytes += clean + (__builtin_popcount(wide) + __builtin_popcount(wider)) / 2;
                p += clean;
                out += clean;
                atSpecial = true;
                break;
            }
            below80 = _mm_sub_epi16(below80, _mm_cmpeq_epi16(_mm_and_si128(v, from80), zero));
            below800 = _mm_sub_epi16(below800, _mm_cmpeq_epi16(_mm_and_si128(v, from800), zero));
            if (++blocks == 4096) {
                m_utf8Bytes += 3 * 8 * blocks - sumLanes(_mm_add_epi16(below80, below800));
                below80 = below800 = zero;
                blocks = 0;
            }
            p += 8;
            out += 8;
        }
#endif
        if (!atSpecial) {
            // The last few characters, up to the next special one or the end.
            const char16_t *special = detail::findSpecial<true>(p, end);
            std::copy(p, special, out);
            m_utf8Bytes += plainUtf8Length(p, special - p);
            out += special - p;
            p = special;
            if (p == end) break;
        }
        // An escape writes at most five units more than the character it stands for.
        if (margin < 5) {
            m_size = out - reinterpret_cast<char16_t *>(m_buffer.data());
            out = reserve((end - p) + 2 + 8 + escapeMargin);
            margin = escapeMargin;
        }
        margin -= 5;
        const char16_t c = *p++;
        char16_t *const escapeStart = out;
        if (c == u'"' || c == u'\\') {
            *out++ = u'\\';
            *out++ = c;
        } else if (c < 0x20) {
            out = writeControlEscape(out, c);
        } else if (c < 0xDC00 && p < end && (*p & 0xFC00) == 0xDC00) {
            *out++ = c; // a lead surrogate with its trail: one character, written as it is
            *out++ = *p++;
            m_utf8Bytes += 4;
            continue;
        } else {
            out = writeUnicodeEscape(out, c);
        }
        m_utf8Bytes += out - escapeStart; // escapes are ASCII
    }
#if defined(__SSE2__)
    m_utf8Bytes += 3 * 8 * blocks - sumLanes(_mm_add_epi16(below80, below800));
#endif
    *out++ = u'"';
    m_utf8Bytes += 2;
    m_size = out - reinterpret_cast<char16_t *>(m_buffer.data());
}

QString JsonWriter::take() {
    m_buffer.truncate(m_size);
    m_size = 0;
    return std::exchange(m_buffer, QString());
}

} // namespace notes
