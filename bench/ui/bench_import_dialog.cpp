// Paste the 2 MiB Korean document into the import field, press the import button, and type one
// character into the full field: each timed from the input event to the next frame on screen,
// which is how long the window stays frozen.
//
//   QT_QPA_PLATFORM=offscreen ./bench_import_dialog

#include "answer_gate.h"
#include "qml_harness.h"

#include "note_fixtures.h"
#include "ui/dialogs/import_dialog.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickStyle>
#include <QSignalSpy>

#include <benchmark/benchmark.h>

namespace {

const QString &document() {
    static const QString text = fixtures::koreanDocument();
    return text;
}

struct OpenImportDialog {
    OpenImportDialog()
        : dialog([this](notes::NoteList) { return gate.wait(); }) {
        view = harness.create(QStringLiteral("ImportDialogView"),
                              {{QStringLiteral("dialog"), QVariant::fromValue(&dialog)}});
        QMetaObject::invokeMethod(view, "open");
        QSignalSpy opened(view, SIGNAL(opened()));
        opened.wait(2000);
        field = harness.find(QStringLiteral("import-json"));
        field->forceActiveFocus();
        harness.waitForFrame();
    }
    ~OpenImportDialog() {
        if (dialog.saving()) gate.release(testsupport::AnswerGate::Refuse);
    }

    // Milliseconds from the call to the first frame drawn after it.
    template <typename Action> double framesAfter(Action action) {
        QSignalSpy swapped(harness.window(), &QQuickWindow::frameSwapped);
        QElapsedTimer timer;
        timer.start();
        action();
        harness.window()->update();
        swapped.wait(30000);
        return double(timer.nsecsElapsed()) / 1e6;
    }

    testsupport::AnswerGate gate;
    ui::ImportDialog dialog;
    uitest::QmlHarness harness;
    QObject *view = nullptr;
    QQuickItem *field = nullptr;
};

void pasteDocument(benchmark::State &state) {
    for (auto _ : state) {
        OpenImportDialog screen;
        const double ms = screen.framesAfter([&] { screen.harness.paste(document()); });
        if (screen.dialog.text() != document())
            state.SkipWithError("the field did not take the whole document");
        state.SetIterationTime(ms / 1000);
    }
}

void pressImport(benchmark::State &state) {
    for (auto _ : state) {
        OpenImportDialog screen;
        screen.harness.paste(document());
        screen.harness.waitForFrame();
        QQuickItem *button = screen.harness.find(QStringLiteral("confirm-import"));
        const double ms = screen.framesAfter([&] { screen.harness.click(button); });
        if (!screen.dialog.saving()) state.SkipWithError("the import did not start");
        state.SetIterationTime(ms / 1000);
    }
}

void typeIntoDocument(benchmark::State &state) {
    OpenImportDialog screen;
    screen.harness.paste(document());
    screen.harness.waitForFrame();
    for (auto _ : state) {
        const double ms = screen.framesAfter([&] { screen.harness.type(QStringLiteral("가")); });
        state.SetIterationTime(ms / 1000);
    }
}

} // namespace

BENCHMARK(pasteDocument)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(pressImport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(typeIntoDocument)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
