#pragma once

#include <QString>

#include <stdexcept>

namespace storage {

inline constexpr auto systemPreferencesReadFailedMessage = u"설정 저장소를 읽지 못했습니다.";
inline constexpr auto systemPreferencesFormatErrorMessage = u"설정 저장소의 형식이 올바르지 않습니다.";
inline constexpr auto systemPreferencesWriteFailedMessage = u"설정 저장소에 쓰지 못했습니다.";

// Every failure of the store that is not a rule of the notes data: a write the system refused, a
// stored value of the wrong type, a preferences file that cannot be read or written.
class StorageError : public std::runtime_error {
public:
    explicit StorageError(QString message);

    [[nodiscard]] const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace storage
