#pragma once

#include <QString>

#include <cstdint>
#include <cstring>

// The first byte chooses how the rest becomes text: as UTF-8 (what a paste usually is), or as
// raw UTF-16 code units, which reaches unpaired surrogates and every other code unit directly.
inline QString textFromFuzzInput(const uint8_t *data, size_t size) {
    if (size == 0) return {};
    const bool utf16 = data[0] & 1;
    ++data;
    --size;
    if (!utf16) return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, (size / 2) * 2);
    return text;
}
