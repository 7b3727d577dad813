#pragma once

#include "notes/notes.h"

#include <QString>

#include <functional>

namespace testsupport {

// Runs `action` and returns the message of the NoteValidationException it throws, or an empty
// string when it throws nothing.
inline QString validationMessage(const std::function<void()> &action) {
    try {
        action();
    } catch (const notes::NoteValidationException &e) {
        return e.message();
    }
    return {};
}

// One of the notes layer's messages, to compare with what validationMessage() returns.
inline QString msg(const char16_t *message) {
    return QString::fromUtf16(message);
}

// The instant `us` microseconds after the epoch, in UTC.
inline notes::Instant at(qint64 us) {
    return notes::Instant::fromMicrosecondsSinceEpoch(us);
}

} // namespace testsupport
