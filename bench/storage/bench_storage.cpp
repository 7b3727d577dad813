// Runs everything on this thread as the UI thread would, with the real preferences file in a
// temporary folder, so nothing touches the user's own preferences. The source builds against the
// QSettings-based store of earlier revisions too (copied into such a tree), so that one
// benchmark measures both.

#include "note_fixtures.h"
#if __has_include("storage/json_file_preferences.h")
#include "storage/json_file_preferences.h"
using FileBackend = storage::JsonFilePreferences;
#else
#include "storage/settings_system_preferences.h"
using FileBackend = storage::SettingsSystemPreferences;
#endif
#include "storage/preferences.h"
#include "storage/preferences_note_store.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// How long the calling (UI) thread was busy for one operation, measured as the CPU time that thread
// consumed from the call until the task completed: the call itself up to the first suspension, and
// the resumption after the worker finished. While it waits for the worker the thread sleeps in the
// event loop and consumes none, so waiting is not counted, and neither is time other processes
// take from it on a loaded machine. The call's wall time is kept as well.
struct UiBusy {
    double callWallMs = 0;
    double cpuMs = 0;
};

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Outcome {
    bool done = false;
    bool failed = false;
};

template <typename T> QCoro::Task<> track(QCoro::Task<T> task, Outcome *outcome, QEventLoop *loop) {
    try {
        co_await task;
    } catch (...) {
        outcome->failed = true;
    }
    outcome->done = true;
    loop->quit();
}

template <typename Start> std::optional<UiBusy> runMeasured(Start start) {
    Outcome outcome;
    UiBusy busy;
    QEventLoop loop;
    const double cpuStart = threadCpuMs();
    const auto callStart = Clock::now();
    QCoro::Task<> tracking = track(start(), &outcome, &loop);
    busy.callWallMs = msSince(callStart);
    if (!outcome.done) loop.exec();
    busy.cpuMs = threadCpuMs() - cpuStart;
    if (outcome.failed) return std::nullopt;
    return busy;
}

class StoreFixture {
public:
    StoreFixture() {
        startOver();
        // Obtains the shared instance outside the timed part, as the program has long done.
        (void)runMeasured([this] { return m_store.load(); });
    }

    // As a new process: a new shared instance over a new backend, which has read nothing yet.
    void startOver() {
        storage::Preferences::resetForTesting();
        storage::Preferences::installBackend(
            std::make_shared<FileBackend>(m_dir.filePath(QStringLiteral("Quillmere/preferences.json"))));
    }

    storage::PreferencesNoteStore &store() { return m_store; }

private:
    QTemporaryDir m_dir;
    storage::PreferencesNoteStore m_store;
};

notes::NoteList collection(benchmark::State &state) {
    return state.range(0) ? fixtures::asciiNotes() : fixtures::koreanNotes();
}

void saveThenLoad(benchmark::State &state) {
    StoreFixture fixture;
    const notes::NoteList notes = collection(state);
    for (auto _ : state) {
        const auto start = Clock::now();
        const auto saved = runMeasured([&] { return fixture.store().save(notes); });
        const auto loaded = runMeasured([&] { return fixture.store().load(); });
        if (!saved || !loaded) {
            state.SkipWithError("save or load failed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.SetBytesProcessed(state.iterations() * notes::maxDocumentBytes);
}

// The first load of a process, as at start: the shared instance's first read and the load's reload.
void firstLoad(benchmark::State &state) {
    StoreFixture fixture;
    const notes::NoteList notes = collection(state);
    if (!runMeasured([&] { return fixture.store().save(notes); })) {
        state.SkipWithError("save failed");
        return;
    }
    for (auto _ : state) {
        fixture.startOver();
        const auto start = Clock::now();
        if (!runMeasured([&] { return fixture.store().load(); })) {
            state.SkipWithError("load failed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

template <bool Saving> void uiThreadBusy(benchmark::State &state) {
    StoreFixture fixture;
    const notes::NoteList notes = collection(state);
    (void)runMeasured([&] { return fixture.store().save(notes); });
    std::vector<double> totals;
    double callTotal = 0;
    for (auto _ : state) {
        const auto busy = Saving ? runMeasured([&] { return fixture.store().save(notes); })
                                 : runMeasured([&] { return fixture.store().load(); });
        if (!busy) {
            state.SkipWithError("storage operation failed");
            return;
        }
        state.SetIterationTime(busy->cpuMs / 1000.0);
        totals.push_back(busy->cpuMs);
        callTotal += busy->callWallMs;
    }
    std::sort(totals.begin(), totals.end());
    const double n = double(totals.size());
    state.counters["call_wall_ms"] = callTotal / n;
    state.counters["median_ms"] = totals[totals.size() / 2];
    state.counters["p90_ms"] = totals[size_t(double(totals.size() - 1) * 0.9)];
    state.counters["max_ms"] = totals.back();
    state.counters["over_4ms"] = double(totals.end() - std::upper_bound(totals.begin(), totals.end(), 4.0));
}

} // namespace

// The argument picks the collection: 0 the Korean one, 1 the ASCII one (both just under 2 MiB).
BENCHMARK(saveThenLoad)
    ->Name("save_then_load")
    ->ArgName("ascii")
    ->DenseRange(0, 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(firstLoad)
    ->Name("first_load")
    ->ArgName("ascii")
    ->DenseRange(0, 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(uiThreadBusy<true>)
    ->Name("ui_thread_busy/save")
    ->ArgName("ascii")
    ->DenseRange(0, 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(uiThreadBusy<false>)
    ->Name("ui_thread_busy/load")
    ->ArgName("ascii")
    ->DenseRange(0, 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
