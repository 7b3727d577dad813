#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace notes {

enum class JsonType : unsigned char { Null, Bool, Number, String, Array, Object };

// A decoded JSON value as far as the notes document needs it. The document reader keeps the
// members and elements that the schema reads (the root's "schemaVersion" and "notes", the notes'
// elements and their five fields); everything else is checked for syntax, typed and dropped.
class JsonValue {
public:
    struct Member;

    JsonValue();
    explicit JsonValue(JsonType type);
    static JsonValue fromString(QString text);
    static JsonValue fromNumber(std::optional<qint64> integer);

    [[nodiscard]] JsonType type() const { return m_type; }
    [[nodiscard]] bool isString() const { return m_type == JsonType::String; }
    [[nodiscard]] const QString &string() const { return m_string; }
    // The value of a number written without fraction and exponent that fits 64 bits.
    [[nodiscard]] const std::optional<qint64> &integer() const { return m_integer; }

    [[nodiscard]] const std::vector<JsonValue> &elements() const { return m_elements; }
    [[nodiscard]] std::vector<JsonValue> &elements() { return m_elements; }
    // Counts every element of an array, also those that were not kept.
    [[nodiscard]] qsizetype elementCount() const { return m_elementCount; }
    void setElementCount(qsizetype count) { m_elementCount = count; }

    [[nodiscard]] const JsonValue *member(QStringView key) const;
    // Sets a member; a repeated key replaces the earlier value.
    void setMember(QString key, JsonValue value);

private:
    JsonType m_type = JsonType::Null;
    QString m_string;
    std::optional<qint64> m_integer;
    std::vector<JsonValue> m_elements;
    qsizetype m_elementCount = 0;
    std::vector<Member> m_members;
};

struct JsonValue::Member {
    QString key;
    JsonValue value;
};

inline JsonValue::JsonValue() = default;

inline JsonValue::JsonValue(JsonType type)
    : m_type(type) {
}

inline JsonValue JsonValue::fromString(QString text) {
    JsonValue v(JsonType::String);
    v.m_string = std::move(text);
    return v;
}

inline JsonValue JsonValue::fromNumber(std::optional<qint64> integer) {
    JsonValue v(JsonType::Number);
    v.m_integer = integer;
    return v;
}

inline const JsonValue *JsonValue::member(QStringView key) const {
    for (const Member &m : m_members) {
        if (m.key == key) return &m.value;
    }
    return nullptr;
}

inline void JsonValue::setMember(QString key, JsonValue value) {
    for (Member &m : m_members) {
        if (m.key == key) {
            m.value = std::move(value);
            return;
        }
    }
    m_members.push_back({std::move(key), std::move(value)});
}

} // namespace notes
