// How long the import dialog's paste field and the export dialog's text keep the window busy with
// long documents: the document views that lay out only what is in view ("after"), and side by side
// in the same run the TextEdit items they replaced ("before", bench/ui/before/*.qml). Every sample
// is timed from the input event to the first frame swapped after a scene synchronisation that shows
// its result.
//
//   QT_QPA_PLATFORM=offscreen ./bench_long_text
//   ./bench_long_text --benchmark_filter='^korean_2MiB/'     # one document
//   ./bench_long_text --samples=1                            # every row once, to try it out
//   ./bench_long_text --limit_s=120                          # a slower machine: two minutes a sample
//
// Rows are named <document>/<action>/<before|after>; a table of the two side by side follows the
// benchmark output. Documents: the Korean and the ASCII notes of the fixtures (words with spaces)
// and notes of letters without any break opportunity, each whole (about 2 MiB of UTF-8) and its
// first quarter of notes (about 0.5 MiB).
//
// The TextEdit takes seconds a sample with the whole documents, so the before rows take three
// samples. A sample that has not finished after 60 s ends the program with the line
// "<row> sample <n>: not finished in 60 s" and exit code 3: the call under measure runs on the GUI
// thread and cannot be interrupted, and a slower machine must not hang for ever.

#include "unbroken_notes.h"

#include "answer_gate.h"
#include "note_fixtures.h"
#include "notes/notes.h"
#include "qml_harness.h"
#include "ui/app/notes_app.h"
#include "ui/dialogs/export_dialog.h"
#include "ui/dialogs/import_dialog.h"
#include "watchdog.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using uitest::QmlHarness;

// ---- Documents ---------------------------------------------------------------------------------

enum class Text { Korean, Ascii, Unbroken };
enum class Size { Quarter, Full };
enum class Look { Before, After };

struct Document {
    Text text;
    Size size;

    [[nodiscard]] std::string name() const {
        const char *kind = text == Text::Korean ? "korean" : text == Text::Ascii ? "ascii" : "unbroken";
        return std::string(kind) + (size == Size::Full ? "_2MiB" : "_0.5MiB");
    }
    // What a keystroke types: a letter of the document's own script.
    [[nodiscard]] QString letter() const { return text == Text::Korean ? u"가"_s : u"q"_s; }
    bool operator==(const Document &) const = default;
};

const char *lookName(Look look) {
    return look == Look::Before ? "before" : "after";
}

// The whole collection, or its first quarter of notes: 250 of the 1,000 Korean or ASCII notes,
// 25 of the 100 unbroken ones.
const QString &documentText(const Document &document) {
    static std::map<std::pair<Text, Size>, QString> made;
    QString &text = made[{document.text, document.size}];
    if (text.isEmpty()) {
        const notes::NoteList all = document.text == Text::Korean  ? fixtures::koreanNotes()
                                    : document.text == Text::Ascii ? fixtures::asciiNotes()
                                                                   : benchfixtures::unbrokenNotes();
        text = notes::exportNotesJson(document.size == Size::Full ? all : all.mid(0, all.size() / 4));
    }
    return text;
}

// ---- Timing ------------------------------------------------------------------------------------

// Milliseconds from the start of an action to two frames: the first swapped after a synchronisation
// of the scene that showed the action's result, and the first one asked for after it. That one is
// asked for by an event posted as the first was swapped, so work the action left for later on the
// GUI thread in posted events runs before it and delays it: it tells when the window could show
// something new again. Negative when no such frame came within a minute.
struct Frames {
    double shown = -1;
    double next = -1;
};

// `shown` runs while the scene is synchronised, when the items are not changing under it.
Frames msToFrames(QQuickWindow *window, const std::function<void()> &action,
                  const std::function<bool()> &shown) {
    struct Wait {
        QElapsedTimer timer;
        std::atomic_bool synced{false};
        std::atomic<qint64> shownNs{-1};
        std::atomic<qint64> nextNs{-1};
        std::atomic_bool askedAgain{false};
        QEventLoop loop;
    };
    auto wait = std::make_shared<Wait>();
    const auto syncing = QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [wait, &shown] {
            if (!wait->synced) wait->synced = shown();
        },
        Qt::DirectConnection);
    const auto swapping = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [wait, window] {
            const qint64 now = wait->timer.nsecsElapsed();
            if (wait->askedAgain && wait->nextNs < 0)
                wait->nextNs = now;
            else if (wait->synced && wait->shownNs < 0)
                wait->shownNs = now;
            QMetaObject::invokeMethod(
                &wait->loop,
                [wait, window] {
                    if (wait->nextNs >= 0) {
                        wait->loop.quit();
                        return;
                    }
                    if (wait->shownNs >= 0) wait->askedAgain = true;
                    window->update();
                },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    QTimer::singleShot(60000, &wait->loop, &QEventLoop::quit);
    wait->timer.start();
    action();
    window->update();
    wait->loop.exec();
    QObject::disconnect(syncing);
    QObject::disconnect(swapping);
    Frames frames;
    if (wait->shownNs >= 0) frames.shown = double(wait->shownNs) / 1e6;
    if (wait->nextNs >= 0) frames.next = double(wait->nextNs) / 1e6;
    return frames;
}

// Lets the window finish what the last input started (the caret's blink, work left for idle time)
// before the next one, as a user's next key would.
void settle(QmlHarness &harness, int ms = 50) {
    harness.waitForFrame();
    QTest::qWait(ms);
}

double percentile(std::vector<double> samples, double p) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const auto rank = size_t(std::ceil(p * double(samples.size())));
    return samples[std::clamp<size_t>(rank, 1, samples.size()) - 1];
}

// How long one sample may take before the program gives up (--limit_s).
std::chrono::seconds sampleLimit{60};

// Every row's samples, for the table of before and after printed at the end.
struct Row {
    std::string document;
    std::string action;
    std::map<Look, std::vector<Frames>> samples;
};
std::vector<Row> &rows() {
    static std::vector<Row> all;
    return all;
}
Row &rowOf(const Document &document, const std::string &action) {
    for (Row &row : rows()) {
        if (row.document == document.name() && row.action == action) return row;
    }
    return rows().emplace_back(Row{document.name(), action, {}});
}

std::vector<double> shownOf(const std::vector<Frames> &samples) {
    std::vector<double> ms;
    for (const Frames &frames : samples)
        ms.push_back(frames.shown);
    return ms;
}
std::vector<double> nextOf(const std::vector<Frames> &samples) {
    std::vector<double> ms;
    for (const Frames &frames : samples)
        ms.push_back(frames.next);
    return ms;
}

void report(benchmark::State &state, const Document &document, const std::string &action, Look look,
            const std::vector<Frames> &samples) {
    const std::vector<double> shown = shownOf(samples);
    state.counters["median_ms"] = percentile(shown, 0.50);
    state.counters["p95_ms"] = percentile(shown, 0.95);
    state.counters["max_ms"] = percentile(shown, 1.0);
    state.counters["next_median_ms"] = percentile(nextOf(samples), 0.50);
    state.counters["chars"] = double(documentText(document).size());
    // Repetitions of a row (--benchmark_repetitions) pool their samples in the table.
    std::vector<Frames> &pooled = rowOf(document, action).samples[look];
    pooled.insert(pooled.end(), samples.begin(), samples.end());
}

// ---- The dialogs on screen ---------------------------------------------------------------------

const QUrl importBefore(u"qrc:/bench/before/ImportDialogBefore.qml"_s);
const QUrl exportBefore(u"qrc:/bench/before/ExportDialogBefore.qml"_s);

// The view's component: the module's type (after) or the earlier item kept in the bench's
// resources (before).
void loadView(QQmlComponent &component, Look look, const QString &type, const QUrl &before) {
    if (look == Look::After)
        component.setData(QStringLiteral("import Quillmere\n%1 {}\n").arg(type).toUtf8(), QUrl());
    else
        component.loadUrl(before);
}

// Creates the view in the harness's window as QmlHarness::create does. The caller owns it.
QObject *createView(QmlHarness &harness, Look look, const QString &type, const QUrl &before,
                    const QVariantMap &properties) {
    QQmlComponent component(&harness.engine());
    loadView(component, look, type, before);
    QObject *object = component.beginCreate(harness.engine().rootContext());
    if (!object) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return nullptr;
    }
    object->setParent(harness.window()->contentItem());
    component.setInitialProperties(object, properties);
    component.completeCreate();
    if (component.isError()) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        delete object;
        return nullptr;
    }
    return object;
}

int intOf(const QObject *item, const char *property) {
    return item->property(property).toInt();
}

// The import dialog, opened, with the keyboard focus in its paste field; an import waits until
// it is released.
struct ImportScreen {
    ImportScreen(const Document &document, Look look)
        : document(document)
        , look(look)
        , dialog([this](notes::NoteList) { return gate.wait(); }) {
        view = createView(harness, look, u"ImportDialogView"_s, importBefore,
                          {{u"dialog"_s, QVariant::fromValue(&dialog)}});
        if (!view) return;
        QMetaObject::invokeMethod(view, "open");
        if (!QTest::qWaitFor([this] { return view->property("opened").toBool(); }, 5000)) return;
        field = QmlHarness::findIn(harness.window(), u"import-json"_s);
        button = QmlHarness::findIn(harness.window(), u"confirm-import"_s);
        if (field) field->forceActiveFocus();
        settle(harness);
    }
    ~ImportScreen() {
        if (dialog.busy()) {
            gate.release(testsupport::AnswerGate::Refuse);
            std::ignore = QTest::qWaitFor([this] { return !dialog.busy(); }, 5000);
        }
        delete view.data();
    }
    ImportScreen(const ImportScreen &) = delete;
    ImportScreen &operator=(const ImportScreen &) = delete;

    [[nodiscard]] bool ready() const { return field && button && field->hasActiveFocus(); }
    [[nodiscard]] int length() const { return intOf(field, "length"); }

    // Ctrl+V with the whole document on the clipboard, to the frame that shows the field full.
    Frames paste() {
        const QString &text = documentText(document);
        return msToFrames(
            harness.window(), [&] { harness.paste(text); }, [&] { return length() == text.size(); });
    }

    // Whether the text is scrolled to its end: the view scrolls itself (after), the TextEdit sits
    // in a Flickable (before).
    [[nodiscard]] bool scrolledToEnd() const {
        const QQuickItem *scroller = field;
        if (!field->property("contentY").isValid()) {
            while (scroller && !scroller->inherits("QQuickFlickable"))
                scroller = scroller->parentItem();
            if (!scroller) return false;
        }
        return scroller->property("contentY").toReal() >=
               scroller->property("contentHeight").toReal() - scroller->height() - 0.5;
    }

    const Document document;
    const Look look;
    testsupport::AnswerGate gate;
    ui::ImportDialog dialog;
    QmlHarness harness;
    QPointer<QObject> view;
    QPointer<QQuickItem> field;
    QPointer<QQuickItem> button;
    // Whether a paste has filled the field with the whole document.
    bool filled = false;
};

// The screen the last paste left, kept for the rows of the same document and look that follow it,
// so that the slow TextEdit is filled once for all of them rather than once a row.
std::unique_ptr<ImportScreen> &keptScreen() {
    static std::unique_ptr<ImportScreen> screen;
    return screen;
}

// A screen whose field holds the whole document: the kept one when it does, else a new one filled by
// a paste. The letters typed by earlier rows stay in it, unless `exactly` asks for the document
// itself (an import needs it valid).
ImportScreen *filledScreen(const Document &document, Look look, bool exactly, const std::string &row,
                           std::string &error) {
    std::unique_ptr<ImportScreen> &kept = keptScreen();
    // The focus may have gone to the import button; each sample gives it back to the field.
    if (kept && kept->document == document && kept->look == look && kept->filled && kept->field &&
        kept->button && !kept->dialog.busy() && (!exactly || kept->dialog.text() == documentText(document)))
        return kept.get();
    kept.reset();
    const Watchdog watchdog(row + " (filling the field)", sampleLimit);
    kept = std::make_unique<ImportScreen>(document, look);
    if (!kept->ready()) {
        error = "the import dialog did not open with the focus in its field";
        return nullptr;
    }
    if (kept->paste().shown < 0 || kept->dialog.text() != documentText(document)) {
        error = "the field did not take the whole document";
        return nullptr;
    }
    kept->filled = true;
    settle(kept->harness, 200);
    return kept.get();
}

// ---- Rows --------------------------------------------------------------------------------------

enum class Action {
    Paste,
    PressImport,
    KeyAtStart,
    KeyInMiddle,
    KeyAtEnd,
    Compose,
    SelectAll,
    ScrollToEnd,
    OpenExport
};

const char *actionName(Action action) {
    switch (action) {
    case Action::Paste:
        return "paste";
    case Action::PressImport:
        return "pressImport";
    case Action::KeyAtStart:
        return "keyAtStart";
    case Action::KeyInMiddle:
        return "keyInMiddle";
    case Action::KeyAtEnd:
        return "keyAtEnd";
    case Action::Compose:
        return "compose";
    case Action::SelectAll:
        return "selectAll";
    case Action::ScrollToEnd:
        return "scrollToEnd";
    case Action::OpenExport:
        return "openExport";
    }
    return "";
}

// Samples a row takes, unless --samples says otherwise: the TextEdit takes up to seconds a sample,
// the document view milliseconds, so the before rows take few.
int samplesOf(Action action, Look look) {
    if (look == Look::Before) return 3;
    switch (action) {
    case Action::Paste:
    case Action::PressImport:
        return 5;
    case Action::OpenExport:
        return 3;
    default:
        return 20;
    }
}

// Ctrl+V into the empty field of a newly opened dialog, each sample in a dialog of its own; the
// last one is kept for the rows that follow.
Frames pasteSample(const Document &document, Look look, std::string &error) {
    // One dialog at a time, as the app has it: the last sample's field may still be placing its
    // lines between frames, which would land in this sample's frames.
    keptScreen().reset();
    auto screen = std::make_unique<ImportScreen>(document, look);
    if (!screen->ready()) {
        error = "the import dialog did not open with the focus in its field";
        return {};
    }
    const Frames ms = screen->paste();
    if (ms.shown < 0 || screen->dialog.text() != documentText(document)) {
        error = "the field did not take the whole document";
        return {};
    }
    screen->filled = true;
    keptScreen() = std::move(screen);
    settle(keptScreen()->harness, 200);
    return ms;
}

// One action on the filled field, to the frame that shows its result; puts the field back as it
// was (untimed) where the next sample needs it.
Frames fieldSample(ImportScreen &screen, Action action, std::string &error) {
    QmlHarness &harness = screen.harness;
    QQuickItem *field = screen.field;
    QQuickWindow *window = harness.window();
    field->forceActiveFocus();
    switch (action) {
    case Action::PressImport: {
        const Frames ms = msToFrames(
            window, [&] { harness.click(screen.button); }, [&] { return screen.dialog.busy(); });
        if (ms.shown < 0) error = "the import did not start";
        screen.gate.release(testsupport::AnswerGate::Refuse);
        if (!QTest::qWaitFor([&] { return !screen.dialog.busy(); }, 5000)) error = "the import never ended";
        settle(harness, 200);
        return ms;
    }
    case Action::KeyAtStart:
    case Action::KeyInMiddle:
    case Action::KeyAtEnd: {
        const int length = screen.length();
        const int position = action == Action::KeyAtStart ? 0
                             : action == Action::KeyAtEnd ? length
                                                          : length / 2;
        field->setProperty("cursorPosition", position);
        settle(harness);
        if (intOf(field, "cursorPosition") != position) {
            error = "the cursor did not move";
            return {};
        }
        const Frames ms = msToFrames(
            window, [&] { harness.type(screen.document.letter()); },
            [&] { return screen.length() == length + 1; });
        if (ms.shown < 0) error = "the keystroke did not reach the field";
        settle(harness);
        return ms;
    }
    case Action::Compose: {
        // In the middle of the text, as a two-set keyboard composes 하: ㅎ, then ㅏ joins it.
        field->setProperty("cursorPosition", screen.length() / 2);
        QmlHarness::preedit(field, u"ㅎ"_s);
        settle(harness);
        const Frames ms = msToFrames(
            window, [&] { QmlHarness::preedit(field, u"하"_s); },
            [&] { return field->property("preeditText").toString() == u"하"_s; });
        if (ms.shown < 0) error = "the composition did not reach the field";
        QInputMethodEvent cancel;
        QCoreApplication::sendEvent(field, &cancel);
        settle(harness);
        if (!field->property("preeditText").toString().isEmpty()) error = "the composition did not end";
        return ms;
    }
    case Action::SelectAll: {
        QMetaObject::invokeMethod(field, "deselect");
        settle(harness);
        const Frames ms = msToFrames(
            window, [&] { harness.key(Qt::Key_A, Qt::ControlModifier); },
            [&] {
                return intOf(field, "selectionStart") == 0 && intOf(field, "selectionEnd") == screen.length();
            });
        if (ms.shown < 0) error = "Ctrl+A did not select the text";
        QMetaObject::invokeMethod(field, "deselect");
        settle(harness);
        return ms;
    }
    case Action::ScrollToEnd: {
        harness.key(Qt::Key_Home, Qt::ControlModifier);
        settle(harness);
        if (intOf(field, "cursorPosition") != 0) {
            error = "Ctrl+Home did not move to the start";
            return {};
        }
        const Frames ms = msToFrames(
            window, [&] { harness.key(Qt::Key_End, Qt::ControlModifier); },
            [&] { return intOf(field, "cursorPosition") == screen.length() && screen.scrolledToEnd(); });
        if (ms.shown < 0) error = "Ctrl+End did not show the end";
        settle(harness);
        return ms;
    }
    default:
        error = "not an action on the field";
        return {};
    }
}

// The export dialog made for the document and opened, from the making of its controller to the
// first frame that shows the dialog with the whole document in its text.
Frames openExportSample(QmlHarness &harness, const Document &document, Look look, std::string &error) {
    const QString &text = documentText(document);
    testsupport::AnswerGate gate;
    std::unique_ptr<ui::ExportDialog> dialog;
    QPointer<QObject> view;
    QPointer<QQuickItem> field;
    const Frames ms = msToFrames(
        harness.window(),
        [&] {
            dialog = std::make_unique<ui::ExportDialog>(text, [&gate](QString) { return gate.wait(); });
            view = createView(harness, look, u"ExportDialogView"_s, exportBefore,
                              {{u"dialog"_s, QVariant::fromValue(dialog.get())}});
            if (view) QMetaObject::invokeMethod(view, "open");
        },
        [&] {
            if (!field) field = QmlHarness::findIn(harness.window(), u"export-json"_s);
            return field && field->isVisible() && intOf(field, "length") == text.size();
        });
    if (ms.shown < 0 || !view) error = "the export dialog did not show the document";
    if (view) {
        QMetaObject::invokeMethod(view, "close");
        if (!QTest::qWaitFor([&] { return !view->property("visible").toBool(); }, 5000))
            error = "the export dialog did not close";
        delete view.data();
    }
    dialog.reset();
    settle(harness, 200);
    return ms;
}

std::optional<int> samplesWanted;

void runRow(benchmark::State &state, const Document &document, Action action, Look look) {
    const std::string row = document.name() + "/" + actionName(action) + "/" + lookName(look);
    std::vector<Frames> samples;
    std::optional<QmlHarness> exportHarness;
    if (action == Action::OpenExport) {
        // The export dialog in a window of its own, without the import dialog's behind it.
        keptScreen().reset();
        exportHarness.emplace();
        // Compiled before the first sample, as the app's views are compiled when it is built.
        QQmlComponent compiled(&exportHarness->engine());
        loadView(compiled, look, u"ExportDialogView"_s, exportBefore);
        settle(*exportHarness);
    }
    for (auto _ : state) {
        std::string error;
        Frames ms;
        ImportScreen *screen = nullptr;
        if (action != Action::Paste && action != Action::OpenExport)
            screen = filledScreen(document, look, action == Action::PressImport, row, error);
        if (error.empty()) {
            const Watchdog watchdog(row + " sample " + std::to_string(samples.size() + 1), sampleLimit);
            if (action == Action::Paste)
                ms = pasteSample(document, look, error);
            else if (action == Action::OpenExport)
                ms = openExportSample(*exportHarness, document, look, error);
            else
                ms = fieldSample(*screen, action, error);
        }
        if (!error.empty() || ms.shown < 0 || ms.next < 0) {
            keptScreen().reset();
            state.SkipWithError(error.empty() ? "no frame within a minute" : error.c_str());
            return;
        }
        state.SetIterationTime(ms.shown / 1e3);
        samples.push_back(ms);
    }
    report(state, document, actionName(action), look, samples);
}

// A screen reader's question "which line is this?" at 20 places spread over the field's text, as
// its bridge asks it after every caret move: the text interface of the field (Qt's own for the
// earlier TextEdit), timed alone, no frame involved.
void runLineQueries(benchmark::State &state, const Document &document, Look look) {
    const std::string row = document.name() + "/lineQuery/" + lookName(look);
    std::string error;
    ImportScreen *screen = filledScreen(document, look, false, row, error);
    QAccessibleInterface *accessible =
        screen ? QAccessible::queryAccessibleInterface(screen->field) : nullptr;
    QAccessibleTextInterface *text = accessible ? accessible->textInterface() : nullptr;
    if (!text) {
        state.SkipWithError(error.empty() ? "the field has no text interface" : error.c_str());
        return;
    }
    const int length = text->characterCount();
    std::vector<Frames> samples;
    int place = 0;
    for (auto _ : state) {
        const int offset = int(qint64(length) * (place++ % 20) / 20);
        int start = -1;
        int end = -1;
        QElapsedTimer timer;
        timer.start();
        QString line = text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(line);
        if (start > offset || end < offset) {
            state.SkipWithError("the line does not hold the offset");
            return;
        }
        state.SetIterationTime(ms / 1e3);
        samples.push_back({ms, ms});
    }
    report(state, document, "lineQuery", look, samples);
}

void registerRows(const Document &document, Look look, const std::vector<Action> &actions) {
    for (const Action action : actions) {
        const std::string name = document.name() + "/" + actionName(action) + "/" + lookName(look);
        benchmark::RegisterBenchmark(
            name.c_str(),
            [document, action, look](benchmark::State &state) { runRow(state, document, action, look); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(samplesWanted.value_or(samplesOf(action, look)));
    }
}

// Before and after for every document, one document at a time, so that a kept screen serves all of
// a document's rows of one look. The import is pressed right after the paste, while the text is
// still the valid document; the keystrokes come after it.
void registerAll() {
    const std::vector<Action> actions = {Action::Paste,       Action::PressImport, Action::KeyAtStart,
                                         Action::KeyInMiddle, Action::KeyAtEnd,    Action::Compose,
                                         Action::SelectAll,   Action::ScrollToEnd, Action::OpenExport};
    for (const Text text : {Text::Korean, Text::Ascii, Text::Unbroken}) {
        for (const Size size : {Size::Quarter, Size::Full}) {
            registerRows({text, size}, Look::Before, actions);
            registerRows({text, size}, Look::After, actions);
            for (const Look look : {Look::Before, Look::After}) {
                const Document document{text, size};
                const std::string name = document.name() + "/lineQuery/" + lookName(look);
                benchmark::RegisterBenchmark(
                    name.c_str(),
                    [document, look](benchmark::State &state) { runLineQueries(state, document, look); })
                    ->Unit(benchmark::kMillisecond)
                    ->UseManualTime()
                    ->Iterations(look == Look::Before ? 3 : 20);
            }
        }
    }
}

void printTable(std::FILE *out) {
    if (rows().empty()) return;
    std::fprintf(out,
                 "\nms from the input to the first frame that shows its result: median / p95 (samples);\n"
                 "next: median to the frame asked for as that one was swapped\n");
    std::fprintf(out, "%-16s %-12s %24s %9s %24s %9s %10s\n", "document", "action", "before", "next", "after",
                 "next", "before/after");
    for (const Row &row : rows()) {
        std::string cells[4];
        double medians[2] = {0, 0};
        for (const Look look : {Look::Before, Look::After}) {
            const auto found = row.samples.find(look);
            const int at = look == Look::Before ? 0 : 1;
            if (found == row.samples.end() || found->second.empty()) {
                cells[2 * at] = cells[2 * at + 1] = "-";
                continue;
            }
            const std::vector<double> shown = shownOf(found->second);
            medians[at] = percentile(shown, 0.5);
            char cell[64];
            std::snprintf(cell, sizeof cell, "%.1f / %.1f (%zu)", medians[at], percentile(shown, 0.95),
                          shown.size());
            cells[2 * at] = cell;
            std::snprintf(cell, sizeof cell, "%.1f", percentile(nextOf(found->second), 0.5));
            cells[2 * at + 1] = cell;
        }
        char ratio[32] = "-";
        if (medians[0] > 0 && medians[1] > 0)
            std::snprintf(ratio, sizeof ratio, "%.1fx", medians[0] / medians[1]);
        std::fprintf(out, "%-16s %-12s %24s %9s %24s %9s %10s\n", row.document.c_str(), row.action.c_str(),
                     cells[0].c_str(), cells[1].c_str(), cells[2].c_str(), cells[3].c_str(), ratio);
    }
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The app's own settings (style, fonts, locale, the input-method filter) as the program has them.
    ui::configureApplication();

    // This program's own options; the rest go to the benchmark library.
    std::vector<char *> arguments;
    bool tableToStderr = false;
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--samples=", 0) == 0) {
            samplesWanted = std::max(1, std::atoi(argument.c_str() + std::strlen("--samples=")));
        } else if (argument.rfind("--limit_s=", 0) == 0) {
            sampleLimit =
                std::chrono::seconds(std::max(1, std::atoi(argument.c_str() + std::strlen("--limit_s="))));
        } else {
            // Machine-readable output keeps stdout to itself.
            if (argument.rfind("--benchmark_format=", 0) == 0 && argument != "--benchmark_format=console")
                tableToStderr = true;
            arguments.push_back(argv[i]);
        }
    }
    int count = int(arguments.size());
    registerAll();
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    keptScreen().reset();
    printTable(tableToStderr ? stderr : stdout);
    benchmark::Shutdown();
    return 0;
}
