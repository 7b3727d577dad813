// The notes layer against what a Qt program would use for the same job, on the same data:
// QJsonDocument for reading and writing the document, a case-insensitive QString::indexOf for the
// search. Each pair runs on the same fixture: 1,000 notes in a document just under 2 MiB.

#include "note_fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

const QString &documentOf(int fixture) {
    static const QString korean = fixtures::koreanDocument();
    static const QString ascii = fixtures::asciiDocument();
    return fixture == 0 ? korean : ascii;
}

const notes::NoteList &notesOf(int fixture) {
    static const notes::NoteList korean = fixtures::koreanNotes();
    static const notes::NoteList ascii = fixtures::asciiNotes();
    return fixture == 0 ? korean : ascii;
}

void fixtureArgs(benchmark::internal::Benchmark *b) {
    b->ArgName("ascii")->Arg(0)->Arg(1);
}

void setBytes(benchmark::State &state, const QString &text) {
    state.SetBytesProcessed(int64_t(state.iterations()) * notes::utf8Length(text));
}

void BM_parseNotesJson(benchmark::State &state) {
    const QString &text = documentOf(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(notes::parseNotesJson(text));
    setBytes(state, text);
}
BENCHMARK(BM_parseNotesJson)->Apply(fixtureArgs)->Unit(benchmark::kMicrosecond);

// The baseline reads the same QString, so it pays for the conversion that its byte interface needs.
void BM_QJsonDocument_fromJson(benchmark::State &state) {
    const QString &text = documentOf(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(text.toUtf8()));
    setBytes(state, text);
}
BENCHMARK(BM_QJsonDocument_fromJson)->Apply(fixtureArgs)->Unit(benchmark::kMicrosecond);

// The same baseline handed bytes that are already UTF-8: the lower bound of what it can do.
void BM_QJsonDocument_fromJson_utf8Ready(benchmark::State &state) {
    const QString &text = documentOf(int(state.range(0)));
    const QByteArray bytes = text.toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes));
    setBytes(state, text);
}
BENCHMARK(BM_QJsonDocument_fromJson_utf8Ready)->Apply(fixtureArgs)->Unit(benchmark::kMicrosecond);

void BM_exportNotesJson(benchmark::State &state) {
    const notes::NoteList &list = notesOf(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(notes::exportNotesJson(list));
    setBytes(state, documentOf(int(state.range(0))));
}
BENCHMARK(BM_exportNotesJson)->Apply(fixtureArgs)->Unit(benchmark::kMicrosecond);

// toJson alone, on a document built beforehand: its cheapest use.
void BM_QJsonDocument_toJson(benchmark::State &state) {
    const QJsonDocument document = QJsonDocument::fromJson(documentOf(int(state.range(0))).toUtf8());
    for (auto _ : state)
        benchmark::DoNotOptimize(document.toJson(QJsonDocument::Compact));
    setBytes(state, documentOf(int(state.range(0))));
}
BENCHMARK(BM_QJsonDocument_toJson)->Apply(fixtureArgs)->Unit(benchmark::kMicrosecond);

// 1,000 existing and 1,000 incoming notes with the same ids: half newer (they replace), half older.
void BM_mergeNotes(benchmark::State &state) {
    const notes::NoteList &existing = notesOf(int(state.range(0)));
    notes::NoteList incoming;
    for (qsizetype i = 0; i < existing.size(); ++i) {
        const notes::Note &n = existing[i];
        const qint64 shift = i % 2 == 0 ? 1'000'000 : -1'000'000;
        incoming.append(notes::Note(
            n.id(), n.title(), n.body(), n.url(),
            notes::Instant::fromMicrosecondsSinceEpoch(n.updatedAt().microsecondsSinceEpoch() + shift)));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(notes::mergeNotes(existing, incoming));
}
BENCHMARK(BM_mergeNotes)->Apply(fixtureArgs)->Unit(benchmark::kMicrosecond);

const QString searchQuery = QStringLiteral("회의");

// One search pass: every note tested with matches, as the home screen's filter does per keystroke.
void BM_search_matches(benchmark::State &state) {
    const notes::NoteList &list = notesOf(int(state.range(0)));
    for (auto _ : state) {
        int hits = 0;
        for (const notes::Note &n : list)
            hits += n.matches(searchQuery);
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_search_matches)->Apply(fixtureArgs)->Unit(benchmark::kMicrosecond);

// The baseline: one case-insensitive indexOf over the same joined texts, prepared beforehand.
void BM_search_indexOfCaseInsensitive(benchmark::State &state) {
    QStringList texts;
    for (const notes::Note &n : notesOf(int(state.range(0))))
        texts << n.title() + u'\n' + n.body() + u'\n' + n.url().value_or(QString());
    for (auto _ : state) {
        int hits = 0;
        for (const QString &t : texts)
            hits += t.indexOf(searchQuery, 0, Qt::CaseInsensitive) >= 0;
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_search_indexOfCaseInsensitive)->Apply(fixtureArgs)->Unit(benchmark::kMicrosecond);

// The first search after loading pays for preparing every note once.
void BM_search_firstPass(benchmark::State &state) {
    const notes::NoteList &source = notesOf(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        notes::NoteList fresh;
        for (const notes::Note &n : source)
            fresh.append(notes::Note(n.id(), n.title(), n.body(), n.url(), n.updatedAt()));
        state.ResumeTiming();
        int hits = 0;
        for (const notes::Note &n : fresh)
            hits += n.matches(searchQuery);
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_search_firstPass)->Apply(fixtureArgs)->Unit(benchmark::kMicrosecond);

// How long measuring a document's UTF-8 size takes: part of both reading and writing.
void BM_utf8Length(benchmark::State &state) {
    const QString &text = documentOf(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(notes::utf8Length(text));
    setBytes(state, text);
}
BENCHMARK(BM_utf8Length)->Apply(fixtureArgs)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
