#pragma once

#include <QString>

#include <exception>

namespace notes {

// The one error of the notes layer. Its message is a complete sentence for the user and is shown
// unchanged by whoever catches it.
class NoteValidationException : public std::exception {
public:
    explicit NoteValidationException(QString message);

    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The closed set of messages. Every NoteValidationException carries one of these.
namespace messages {
inline constexpr auto idEmptyOrTooLong = u"메모 ID가 비어 있거나 너무 깁니다.";
inline constexpr auto titleTooLong = u"제목은 200자 이내로 입력하십시오.";
inline constexpr auto noteEmpty = u"제목, 내용, 링크가 모두 빈 메모는 가져올 수 없습니다.";
inline constexpr auto bodyTooLong = u"내용은 20,000자 이내로 입력하십시오.";
inline constexpr auto urlInvalid = u"링크는 올바른 http/https 주소로 입력하십시오.";
inline constexpr auto timestampFormat = u"수정 시각은 시간대가 포함된 ISO 8601 형식이어야 합니다.";
inline constexpr auto timestampRange = u"수정 시각에 유효하지 않은 날짜나 시간이 있습니다.";
inline constexpr auto timestampUnreadable = u"수정 시각을 읽을 수 없습니다.";
inline constexpr auto noteShape = u"메모의 ID, 제목, 내용, 수정 시각 형식을 확인하십시오.";
inline constexpr auto inputTooLarge = u"JSON은 UTF-8 기준 2 MiB 이내로 가져올 수 있습니다.";
inline constexpr auto invalidJson = u"올바른 JSON을 입력하십시오. 기존 메모는 변경하지 않았습니다.";
inline constexpr auto wrongRoot = u"schemaVersion 1과 notes 배열이 필요합니다.";
inline constexpr auto tooManyNotes = u"메모는 최대 1,000개까지 저장할 수 있습니다.";
inline constexpr auto duplicateId = u"가져올 JSON에 중복된 메모 ID가 있습니다.";
inline constexpr auto documentTooLarge = u"전체 메모가 2 MiB를 넘습니다. 내용을 줄여 다시 시도하십시오.";
} // namespace messages

[[noreturn]] void throwValidation(const char16_t *message);

} // namespace notes
