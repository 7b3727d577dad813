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

inline void compareNotes(const notes::NoteList &actual, const notes::NoteList &expected) {
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        QCOMPARE(actual[i].id(), expected[i].id());
        QCOMPARE(actual[i].title(), expected[i].title());
        QCOMPARE(actual[i].body(), expected[i].body());
        QCOMPARE(actual[i].url(), expected[i].url());
        QCOMPARE(actual[i].updatedAt().microsecondsSinceEpoch(),
                 expected[i].updatedAt().microsecondsSinceEpoch());
    }
}
