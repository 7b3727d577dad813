#include "json_file_preferences_format.h"

#include "notes/json_writer.h"
#include "notes/utf16_scan.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <utility>

namespace storage::detail {
namespace {

class Damaged {};

// The root object and its string values, read here; any other value is only delimited here and
// left to QJsonDocument (see otherValue), so that it is judged and converted exactly as before.
class Reader {
public:
    explicit Reader(QStringView text)
        : m_p(text.utf16())
        , m_end(text.utf16() + text.size()) {}

    QVariantMap readRoot() {
        // Each name as written (a leading byte-order mark kept), with the name it is read as and
        // its value.
        QHash<QString, std::pair<QString, QVariant>> members;
        skipSpace();
        expect(u'{');
        skipSpace();
        if (peek() == u'}') {
            ++m_p;
        } else {
            for (;;) {
                skipSpace();
                bool markDropped = false;
                QString name = readString(&markDropped);
                skipSpace();
                expect(u':');
                skipSpace();
                QVariant value = peek() == u'"' ? QVariant(readString()) : otherValue();
                QString written = markDropped ? QChar(0xFEFF) + name : name;
                members.insert(std::move(written), {std::move(name), std::move(value)});
                skipSpace();
                if (peek() == u',') {
                    ++m_p;
                    continue;
                }
                expect(u'}');
                break;
            }
        }
        skipSpace();
        if (m_p != m_end) throw Damaged();
        return entriesOf(members);
    }

private:
    // The entries as QJsonDocument gives them. It keeps the last of the members whose names are
    // written alike, orders the names by code point (a byte-order mark included), and only then
    // drops a leading mark, so that where two names read alike ("\uFEFFa" written as it is, and
    // "a") the one later in that order wins, wherever each stands in the file.
    static QVariantMap entriesOf(const QHash<QString, std::pair<QString, QVariant>> &members) {
        QVariantMap entries;
        QStringList written = members.keys();
        std::sort(written.begin(), written.end(),
                  [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
        for (const QString &name : written) {
            const auto &[read, value] = members.value(name);
            entries.insert(read, value);
        }
        return entries;
    }

    char16_t peek() const { return m_p < m_end ? *m_p : char16_t(0); }

    void expect(char16_t c) {
        if (m_p >= m_end || *m_p != c) throw Damaged();
        ++m_p;
    }

    void skipSpace() {
        while (m_p < m_end && (*m_p == u' ' || *m_p == u'\n' || *m_p == u'\r' || *m_p == u'\t'))
            ++m_p;
    }

    // A value that is not a string: never one this program writes, so it may cost a second look.
    // Its extent is found here (brackets counted outside strings); QJsonDocument then reads it
    // inside an array, where it sits as deep as in the file's object, so its limits (nesting,
    // numbers) apply as they always did.
    QVariant otherValue() {
        const char16_t *start = m_p;
        int depth = 0;
        while (m_p < m_end) {
            const char16_t c = *m_p;
            if (c == u'"') {
                (void)readString();
                continue;
            }
            if (depth == 0 &&
                (c == u',' || c == u'}' || c == u']' || c == u' ' || c == u'\n' || c == u'\r' || c == u'\t'))
                break;
            if (c == u'{' || c == u'[') ++depth;
            if (c == u'}' || c == u']') {
                if (--depth == 0) {
                    ++m_p;
                    break;
                }
            }
            ++m_p;
        }
        const QString wrapped =
            QLatin1Char('[') + QStringView(start, m_p - start).toString() + QLatin1Char(']');
        QJsonParseError error;
        const QJsonDocument value = QJsonDocument::fromJson(wrapped.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !value.isArray() || value.array().size() != 1)
            throw Damaged();
        return value.array().at(0).toVariant();
    }

    // A string; `markDropped`, where given, tells whether a leading byte-order mark was dropped.
    QString readString(bool *markDropped = nullptr) {
        expect(u'"');
        const char16_t *start = m_p;
        m_p = notes::detail::findSpecial<false>(m_p, m_end);
        if (m_p < m_end && *m_p == u'"') {
            ++m_p;
            return withoutLeadingMark(start, m_p - 1, markDropped);
        }
        QString out;
        // The escapes only shorten the text.
        out.reserve(m_end - start);
        out.append(reinterpret_cast<const QChar *>(start), m_p - start);
        bool escaped = false;
        for (;;) {
            if (m_p == m_end) throw Damaged();
            if (*m_p == u'"') {
                ++m_p;
                if (!escaped) return withoutLeadingMark(start, m_p - 1, markDropped);
                out.squeeze();
                return out;
            }
            // QJsonDocument takes control characters in a string as they are.
            if (*m_p == u'\\') {
                out.append(QChar(readEscape()));
                escaped = true;
            } else {
                out.append(QChar(*m_p++));
            }
            const char16_t *run = m_p;
            m_p = notes::detail::findSpecial<false>(m_p, m_end);
            out.append(reinterpret_cast<const QChar *>(run), m_p - run);
        }
    }

    // A string without escapes, which QJsonDocument keeps as UTF-8 and decodes on its own later:
    // that decoding drops a byte-order mark at its start, so one is dropped here too.
    static QString withoutLeadingMark(const char16_t *begin, const char16_t *end, bool *markDropped) {
        const bool mark = begin < end && *begin == 0xFEFF;
        if (markDropped) *markDropped = mark;
        if (mark) ++begin;
        return QString(reinterpret_cast<const QChar *>(begin), end - begin);
    }

    // At a backslash: the character the escape stands for, as QJsonDocument reads it. A \u escape of
    // a lone surrogate stands for that code unit; any other ASCII character after the backslash
    // stands for itself, anything else is refused.
    char16_t readEscape() {
        expect(u'\\');
        if (m_p == m_end) throw Damaged();
        switch (*m_p++) {
        case u'"':
            return u'"';
        case u'\\':
            return u'\\';
        case u'/':
            return u'/';
        case u'b':
            return u'\b';
        case u'f':
            return u'\f';
        case u'n':
            return u'\n';
        case u'r':
            return u'\r';
        case u't':
            return u'\t';
        case u'u':
            break;
        default:
            if (m_p[-1] >= 0x80) throw Damaged();
            return m_p[-1];
        }
        if (m_end - m_p < 4) throw Damaged();
        char16_t c = 0;
        for (int i = 0; i < 4; ++i) {
            const char16_t h = *m_p++;
            int digit;
            if (h >= u'0' && h <= u'9')
                digit = h - u'0';
            else if (h >= u'a' && h <= u'f')
                digit = h - u'a' + 10;
            else if (h >= u'A' && h <= u'F')
                digit = h - u'A' + 10;
            else
                throw Damaged();
            c = char16_t(c * 16 + digit);
        }
        return c;
    }

    const char16_t *m_p;
    const char16_t *m_end;
};

// QJsonDocument takes the byte after a backslash in a string as the character of that value, so a
// byte of 0x80 or more there, which is not UTF-8 on its own, stands for U+0080 to U+00FF. Such
// bytes are rewritten as the \u00XX escapes they stand for, so that what is left is UTF-8 exactly
// where QJsonDocument accepts the file. (After a lead byte that a continuation byte follows,
// QJsonDocument refuses the continuation byte, and so does the UTF-8 check after this.)
QByteArray escapeRawBytesAfterBackslashes(QByteArrayView bytes) {
    QByteArray out;
    out.reserve(bytes.size() + 16);
    bool inString = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inString && c == '\\' && i + 1 < bytes.size()) {
            const auto next = uchar(bytes[++i]);
            if (next >= 0x80) {
                static constexpr char hex[] = "0123456789abcdef";
                out.append("\\u00");
                out.append(hex[next >> 4]);
                out.append(hex[next & 0xF]);
            } else {
                out.append(c);
                out.append(char(next));
            }
            continue;
        }
        if (c == '"') inString = !inString;
        out.append(c);
    }
    return out;
}

// The text of bytes that are UTF-8 throughout, or nothing. One pass both converts and checks: the
// decoder counts every sequence it cannot read and, keeping no state between calls, one that the
// bytes end inside as well (the same bytes QByteArrayView::isValidUtf8 refuses). A leading
// byte-order mark is skipped, as QString::fromUtf8 skips it.
std::optional<QString> utf8Text(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

bool allStrings(const QVariantMap &entries) {
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (it->typeId() != QMetaType::QString) return false;
    }
    return true;
}

} // namespace

std::optional<QVariantMap> parsePreferencesJson(QByteArrayView bytes) {
    if (bytes.isEmpty()) return QVariantMap();
    // QJsonDocument skips a UTF-8 byte-order mark only when something follows it.
    if (bytes.size() > 3 && bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
    // A second mark is an illegal value to QJsonDocument; QString::fromUtf8 below would drop it.
    if (bytes.startsWith("\xEF\xBB\xBF")) return std::nullopt;
    // Text in the file is UTF-8, apart from what an escape may hold; QJsonDocument refuses any other
    // byte sequence.
    std::optional<QString> text = utf8Text(bytes);
    if (!text) text = utf8Text(escapeRawBytesAfterBackslashes(bytes));
    if (!text) return std::nullopt;
    try {
        return Reader(*text).readRoot();
    } catch (const Damaged &) {
        return std::nullopt;
    }
}

QByteArray formatPreferencesJson(const QVariantMap &entries) {
    // Values of other types are rare enough (never written by this program) to go the slow way.
    if (!allStrings(entries))
        return QJsonDocument(QJsonObject::fromVariantMap(entries)).toJson(QJsonDocument::Indented);
    qsizetype size = 4;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        size += it.key().size() + it->toString().size() + 12;
    // The notes writer escapes exactly as QJsonDocument does, lone surrogates as \uxxxx included,
    // so the text it gives has none left and converts to UTF-8 without loss.
    notes::JsonWriter writer(size);
    writer.ascii(u"{\n");
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (it != entries.cbegin()) writer.ascii(u",\n");
        writer.ascii(u"    ");
        writer.string(it.key());
        writer.ascii(u": ");
        writer.string(it->toString());
    }
    writer.ascii(entries.isEmpty() ? u"}\n" : u"\n}\n");
    return writer.take().toUtf8();
}

} // namespace storage::detail
