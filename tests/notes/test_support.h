#pragma once

#include "notes/notes.h"

#include <QTest>

#include <functional>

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

inline QString msg(const char16_t *message) {
    return QString::fromUtf16(message);
}

inline notes::Instant at(qint64 us) {
    return notes::Instant::fromMicrosecondsSinceEpoch(us);
}
