#pragma once

#include <QString>
#include <QStringView>

namespace notes {

// Writes compact JSON text into one growing buffer. Strings get exactly the document's escaping:
// the short escapes for \b \t \n \f \r, \u00xx for the other control characters, \" and \\, and
// \uxxxx (lower-case hex) for a surrogate without its partner; everything else as it is.
class JsonWriter {
public:
    explicit JsonWriter(qsizetype expectedSize = 0);

    // Punctuation, keys and timestamps: ASCII text written as it is.
    void ascii(QStringView text);
    void string(QStringView text);
    [[nodiscard]] QString take();
    // The UTF-8 size of everything written so far, counted while writing.
    [[nodiscard]] qsizetype utf8Size() const { return m_utf8Bytes; }

private:
    char16_t *reserve(qsizetype count);

    QString m_buffer;
    qsizetype m_size = 0;
    qsizetype m_utf8Bytes = 0;
};

} // namespace notes
