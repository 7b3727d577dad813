/*
 * Parses a JSON text in one forward pass over its UTF-16 units, building values only for the parts
 * of the notes document that are wanted. readDocument sends an object root through readRoot,
 * readNotes and readNote, which keep selected members; other values go to skipValue, which checks
 * the syntax and returns little more than a type. They share the cursor m_p: a reading method
 * expects it at the start of its item and leaves it just past the end. A syntax error at any depth
 * throws, so no partial result is returned.
 */
#include "json_reader.h"

#include "utf16_scan.h"

#include <array>

namespace notes {
namespace {

constexpr std::array<QStringView, 5> noteKeys = {u"id", u"title", u"body", u"url", u"updatedAt"};

// Holds pointers into the caller's text, not a copy, so the text must outlive the reader. No
// method moves the cursor back, so one object reads one document.
class Reader {
public:
    Reader(QStringView text, qsizetype keptElements)
        : m_p(text.utf16())
        , m_end(text.utf16() + text.size())
        , m_keptElements(keptElements) {}

    JsonValue readDocument() {
        skipSpace();
        // A root of another kind is still checked in full; the caller learns its type from the
        // result.
        JsonValue root = peek() == u'{' ? readRoot() : skipValue();
        skipSpace();
        if (m_p != m_end) fail();
        return root;
    }

private:
    [[noreturn]] static void fail() { throw JsonSyntaxError(); }

    // Returns 0 at the end, which matches no token, so callers need no bounds check of their own;
    // a real U+0000 in the text is refused in the same way.
    char16_t peek() const { return m_p < m_end ? *m_p : char16_t(0); }

    void expect(char16_t c) {
        if (m_p >= m_end || *m_p != c) fail();
        ++m_p;
    }

    void skipSpace() {
        while (m_p < m_end && (*m_p == u' ' || *m_p == u'\n' || *m_p == u'\r' || *m_p == u'\t'))
            ++m_p;
    }

    // Walks the members of an object whose '{' is next, handing each key to `member`, which must
    // consume the value.
    template <typename OnMember> void readObject(OnMember &&member) {
        expect(u'{');
        skipSpace();
        // The empty object is handled first because the loop insists on a key. For the same reason
        // {"a":1,} fails: after the comma readString finds } where a quote must be.
        if (peek() == u'}') {
            ++m_p;
            return;
        }
        for (;;) {
            skipSpace();
            QString key = readString();
            skipSpace();
            expect(u':');
            skipSpace();
            member(std::move(key));
            skipSpace();
            if (peek() == u',') {
                ++m_p;
                continue;
            }
            expect(u'}');
            return;
        }
    }

    // Recursion is bounded: root, notes array and note are the only levels built this way, and a
    // container nested in a note goes to skipValue.
    JsonValue readRoot() {
        JsonValue root(JsonType::Object);
        readObject([&](QString key) {
            if (key == u"schemaVersion")
                root.setMember(std::move(key), skipValue());
            else if (key == u"notes")
                root.setMember(std::move(key), peek() == u'[' ? readNotes() : skipValue());
            else
                skipValue();
        });
        return root;
    }

    // With keptElements 2 and five elements, two values are stored, the other three are only
    // checked, and the element count is 5.
    JsonValue readNotes() {
        JsonValue array(JsonType::Array);
        qsizetype count = 0;
        expect(u'[');
        skipSpace();
        if (peek() == u']') {
            ++m_p;
            return array;
        }
        for (;;) {
            skipSpace();
            // Past the limit only the count matters: the document is refused for it anyway.
            if (count < m_keptElements)
                array.elements().push_back(peek() == u'{' ? readNote() : skipValue());
            else
                skipValue();
            ++count;
            skipSpace();
            if (peek() == u',') {
                ++m_p;
                continue;
            }
            expect(u']');
            array.setElementCount(count);
            return array;
        }
    }

    JsonValue readNote() {
        JsonValue note(JsonType::Object);
        readObject([&](QString key) {
            // A kept key whose value is not a string is stored without its content, so that
            // Note::fromJson can refuse such a url instead of taking it for absent.
            const bool kept = std::find(noteKeys.begin(), noteKeys.end(), key) != noteKeys.end();
            if (kept && peek() == u'"')
                note.setMember(std::move(key), JsonValue::fromString(readString()));
            else if (kept)
                note.setMember(std::move(key), skipValue());
            else
                skipValue();
        });
        return note;
    }

    // Checks one value of any kind and returns its type (and a number's integer value), keeping
    // no content. Containers are tracked on an explicit stack instead of by recursion.
    JsonValue skipValue() {
        std::vector<char16_t> open; // the closing bracket of every container we are inside
        JsonValue first;
        bool atFirst = true;
        // For {"a":[1]} the stack grows to } and ], the 1 completes a value, the inner loop pops
        // both brackets, and the Object stored in first is returned.
        for (;;) {
            skipSpace();
            JsonValue value;
            switch (peek()) {
            case u'{':
                ++m_p;
                skipSpace();
                if (peek() == u'}') {
                    ++m_p;
                    value = JsonValue(JsonType::Object);
                    break;
                }
                open.push_back(u'}');
                if (atFirst) {
                    first = JsonValue(JsonType::Object);
                    atFirst = false;
                }
                // An object's key is consumed here or after a comma, so the next pass of the loop
                // starts at a value.
                skipKey();
                continue;
            case u'[':
                ++m_p;
                skipSpace();
                if (peek() == u']') {
                    ++m_p;
                    value = JsonValue(JsonType::Array);
                    break;
                }
                open.push_back(u']');
                if (atFirst) {
                    first = JsonValue(JsonType::Array);
                    atFirst = false;
                }
                continue;
            case u'"':
                skipString();
                value = JsonValue(JsonType::String);
                break;
            case u't':
                expectWord(u"true");
                value = JsonValue(JsonType::Bool);
                break;
            case u'f':
                expectWord(u"false");
                value = JsonValue(JsonType::Bool);
                break;
            case u'n':
                expectWord(u"null");
                value = JsonValue(JsonType::Null);
                break;
            default:
                value = readNumber();
                break;
            }
            // Still set only when the whole value is a scalar or an empty container; inside an
            // open container the inner loop must go on.
            if (atFirst) return value;
            // After a complete value: close containers or move to the next member or element.
            for (;;) {
                skipSpace();
                if (open.empty()) return first;
                if (peek() == u',') {
                    ++m_p;
                    if (open.back() == u'}') skipKey();
                    break;
                }
                // The bracket must match the container opened last, so [1} fails here.
                expect(open.back());
                open.pop_back();
                if (open.empty()) return first;
            }
        }
    }

    void skipKey() {
        skipSpace();
        skipString();
        skipSpace();
        expect(u':');
    }

    void expectWord(QStringView word) {
        // The length is checked first, so the comparison stays inside the text. In nullx the x is
        // left over and the caller fails on it.
        if (m_end - m_p < word.size() || QStringView(m_p, word.size()) != word) fail();
        m_p += word.size();
    }

    static bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

    void skipDigits() {
        if (!isDigit(peek())) fail();
        while (isDigit(peek()))
            ++m_p;
    }

    JsonValue readNumber() {
        const char16_t *start = m_p;
        if (peek() == u'-') ++m_p;
        // A leading 0 stands alone: in 01 the 1 is left unread, and the caller's next check
        // rejects it.
        if (peek() == u'0')
            ++m_p;
        else
            skipDigits();
        bool integer = true;
        if (peek() == u'.') {
            ++m_p;
            skipDigits();
            integer = false;
        }
        if (peek() == u'e' || peek() == u'E') {
            ++m_p;
            if (peek() == u'+' || peek() == u'-') ++m_p;
            skipDigits();
            integer = false;
        }
        if (!integer) return JsonValue::fromNumber(std::nullopt);
        bool ok = false;
        // Digits beyond 64 bits, such as 9223372036854775808, are valid JSON, so they give a
        // number without an integer value instead of an error.
        const qint64 value = QStringView(start, m_p - start).toLongLong(&ok);
        return JsonValue::fromNumber(ok ? std::optional<qint64>(value) : std::nullopt);
    }

    void skipString() {
        expect(u'"');
        for (;;) {
            m_p = detail::findSpecial<false>(m_p, m_end);
            if (m_p == m_end || *m_p < 0x20) fail();
            if (*m_p == u'"') {
                ++m_p;
                return;
            }
            readEscape(nullptr);
        }
    }

    QString readString() {
        expect(u'"');
        const char16_t *start = m_p;
        m_p = detail::findSpecial<false>(m_p, m_end);
        if (m_p < m_end && *m_p == u'"') {
            ++m_p;
            // Without escapes the text is copied in one piece; the - 1 leaves out the closing
            // quote just passed.
            return QString(reinterpret_cast<const QChar *>(start), m_p - 1 - start);
        }
        // Escapes: decode into a buffer, run by run.
        std::u16string out(start, m_p);
        for (;;) {
            if (m_p == m_end || *m_p < 0x20) fail();
            if (*m_p == u'"') {
                ++m_p;
                return QString(reinterpret_cast<const QChar *>(out.data()), qsizetype(out.size()));
            }
            readEscape(&out);
            const char16_t *run = m_p;
            m_p = detail::findSpecial<false>(m_p, m_end);
            out.append(run, m_p);
        }
    }

    // At a backslash: reads one escape and appends the character it stands for. A \u escape of a
    // lone surrogate is taken as that code unit, so every string the writer escapes reads back.
    void readEscape(std::u16string *out) {
        expect(u'\\');
        char16_t c = 0;
        switch (peek()) {
        case u'"':
            c = u'"';
            break;
        case u'\\':
            c = u'\\';
            break;
        case u'/':
            c = u'/';
            break;
        case u'b':
            c = u'\b';
            break;
        case u'f':
            c = u'\f';
            break;
        case u'n':
            c = u'\n';
            break;
        case u'r':
            c = u'\r';
            break;
        case u't':
            c = u'\t';
            break;
        case u'u': {
            if (m_end - m_p < 5) fail();
            for (int i = 1; i <= 4; ++i) {
                const char16_t h = m_p[i];
                int digit;
                if (h >= u'0' && h <= u'9')
                    digit = h - u'0';
                else if (h >= u'a' && h <= u'f')
                    digit = h - u'a' + 10;
                else if (h >= u'A' && h <= u'F')
                    digit = h - u'A' + 10;
                else
                    fail();
                c = char16_t(c * 16 + digit);
            }
            m_p += 4;
            break;
        }
        default:
            fail();
        }
        ++m_p;
        if (out) out->push_back(c);
    }

    const char16_t *m_p;
    const char16_t *m_end;
    qsizetype m_keptElements;
};

} // namespace

JsonValue readNotesDocumentJson(QStringView text, qsizetype keptElements) {
    return Reader(text, keptElements).readDocument();
}

} // namespace notes
