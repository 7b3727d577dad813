#include "unbroken_notes.h"

#include <QRandomGenerator>

namespace benchfixtures {
namespace {

constexpr int noteCount = 100;
constexpr qint64 jan2024Us = 1704067200LL * 1000000LL;

// Random lower-case letters, so that a five-letter search narrows the list to a few notes while
// one or two letters still match nearly all of them.
QString letters(QRandomGenerator &rng, qsizetype length) {
    QString out(length, Qt::Uninitialized);
    for (QChar &c : out)
        c = QChar(u'a' + char16_t(rng.bounded(26)));
    return out;
}

} // namespace

notes::NoteList unbrokenNotes() {
    static const notes::NoteList list = [] {
        QRandomGenerator rng(20240303);
        notes::NoteList out;
        out.reserve(noteCount);
        for (int i = 0; i < noteCount; ++i) {
            out.append(notes::Note(
                QStringLiteral("run-%1").arg(i, 3, 10, QLatin1Char('0')),
                letters(rng, notes::maxTitleCodeUnits), letters(rng, notes::maxBodyCodeUnits), std::nullopt,
                notes::Instant::fromMicrosecondsSinceEpoch(jan2024Us + qint64(i) * 60'000'000)));
        }
        return out;
    }();
    return list;
}

QString unbrokenDocument() {
    return notes::exportNotesJson(unbrokenNotes());
}

} // namespace benchfixtures
