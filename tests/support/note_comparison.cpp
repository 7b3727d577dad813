#include "note_comparison.h"

namespace testsupport {

QString firstDifference(const notes::NoteList &expected, const notes::NoteList &actual) {
    if (expected.size() != actual.size())
        return QStringLiteral("%1 notes expected, %2 found").arg(expected.size()).arg(actual.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const notes::Note &e = expected.at(i);
        const notes::Note &a = actual.at(i);
        const auto field = [i](const char *name) {
            return QStringLiteral("note %1: %2 differs").arg(i).arg(name);
        };
        if (e.id() != a.id()) return field("id");
        if (e.title() != a.title()) return field("title");
        if (e.body() != a.body()) return field("body");
        if (e.url() != a.url()) return field("url");
        if (e.updatedAt().microsecondsSinceEpoch() != a.updatedAt().microsecondsSinceEpoch())
            return field("updatedAt");
    }
    return {};
}

} // namespace testsupport
