#include "text.h"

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

qsizetype utf8Length(QStringView text) {
    // One pass without branches on the characters: 1 byte below U+0080, 2 below U+0800, 3 from
    // there on (which is also what an unpaired surrogate costs as U+FFFD); a lead surrogate
    // directly followed by a trail is one 4-byte sequence instead of two 3-byte ones.
    const char16_t *p = text.utf16();
    const qsizetype n = text.size();
    qsizetype bytes = n;
    qsizetype pairs = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        bytes += (c >= 0x80) + (c >= 0x800);
        const char16_t next = i + 1 < n ? p[i + 1] : char16_t(0);
        pairs += ((c & 0xFC00) == 0xD800) & ((next & 0xFC00) == 0xDC00);
    }
    return bytes - 2 * pairs;
}

} // namespace notes
