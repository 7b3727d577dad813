/*
 * Builds and throws the layer's exception, converting the message to UTF-8 up front so that what()
 * has nothing to allocate.
 */
#include "note_validation_exception.h"

namespace notes {

NoteValidationException::NoteValidationException(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8()) {
}

void throwValidation(const char16_t *message) {
    throw NoteValidationException(QString::fromUtf16(message));
}

} // namespace notes
