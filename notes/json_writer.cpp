#include "json_writer.h"

#include "utf16_scan.h"

#include <algorithm>
#include <cstring>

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

} // namespace

JsonWriter::JsonWriter(qsizetype expectedSize) {
    m_buffer.resize(std::max<qsizetype>(expectedSize, 64));
}

char16_t *JsonWriter::reserve(qsizetype count) {
    if (m_size + count > m_buffer.size()) m_buffer.resize(std::max(m_buffer.size() * 2, m_size + count));
    return reinterpret_cast<char16_t *>(m_buffer.data()) + m_size;
}

void JsonWriter::raw(QStringView text) {
    char16_t *out = reserve(text.size());
    std::memcpy(out, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    m_size += text.size();
}

void JsonWriter::string(QStringView text) {
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    // Plain runs are copied whole; only the characters found by the scan are looked at one by one.
    char16_t *out = reserve(text.size() + 2);
    *out++ = u'"';
    for (;;) {
        const char16_t *special = detail::findSpecial<true>(p, end);
        const auto run = special - p;
        std::memcpy(out, p, size_t(run) * sizeof(char16_t));
        out += run;
        p = special;
        if (p == end) break;
        // Grow for the worst case of this character (six units) plus the rest and the quote.
        m_size = out - reinterpret_cast<char16_t *>(m_buffer.data());
        out = reserve(6 + (end - p) + 1);
        const char16_t c = *p++;
        if (c == u'"' || c == u'\\') {
            *out++ = u'\\';
            *out++ = c;
        } else if (c < 0x20) {
            out = writeControlEscape(out, c);
        } else if (c < 0xDC00 && p < end && (*p & 0xFC00) == 0xDC00) {
            *out++ = c; // a lead surrogate with its trail: one character, written as it is
            *out++ = *p++;
        } else {
            out = writeUnicodeEscape(out, c);
        }
    }
    *out++ = u'"';
    m_size = out - reinterpret_cast<char16_t *>(m_buffer.data());
}

QString JsonWriter::take() {
    m_buffer.truncate(m_size);
    m_size = 0;
    return std::exchange(m_buffer, QString());
}

} // namespace notes
