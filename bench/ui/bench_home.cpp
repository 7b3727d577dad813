// The home screen of the running app over a stored collection of 2 MiB: a keystroke in the search
// field, scrolling the whole list and opening the export dialog, each timed from the input to the
// first frame that shows its result, beside a baseline measured in the same run.
//
//   QT_QPA_PLATFORM=offscreen ./bench_home
//
// Collections: the 1,000 Korean and the 1,000 ASCII notes of the fixtures (words with spaces), and
// 100 notes of 20,000 letters without any break opportunity. Each keystroke and scroll row reports
// its p50, p95 and worst frame in milliseconds as counters; the time column is the mean (keystrokes)
// or the worst frame of a whole scroll.

#include "unbroken_notes.h"

#include "fake_note_store.h"
#include "note_fixtures.h"
#include "qml_harness.h"
#include "ui/app/notes_app.h"
#include "ui/home/notes_home.h"
#include "ui/home/notes_home_state.h"
#include "ui/home/text_clipboard.h"
#include "watchdog.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHash>
#include <QInputMethodEvent>
#include <QKeyEvent>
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
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

enum Collection : int { Korean, Ascii, Unbroken, NoNotes };

notes::NoteList collectionOf(int collection) {
    switch (collection) {
    case Korean:
        return fixtures::koreanNotes();
    case Ascii:
        return fixtures::asciiNotes();
    case Unbroken:
        return benchfixtures::unbrokenNotes();
    default:
        return {};
    }
}

// The document of the collection's first `count` notes (all of them when `count` is negative);
// none for the empty collection.
QString documentOf(int collection, int count = -1) {
    if (collection == NoNotes) return {};
    static QHash<QPair<int, int>, QString> documents;
    QString &document = documents[{collection, count}];
    if (document.isEmpty()) {
        const notes::NoteList all = collectionOf(collection);
        document = notes::exportNotesJson(count < 0 ? all : all.mid(0, count));
    }
    return document;
}

// Milliseconds from the start of `action` to the first frame swapped after a synchronisation of the
// scene in which `shown` held (any frame, when no condition is given); negative if none came within
// a minute. `shown` runs while the scene is synchronised, when the items are not changing under it.
double msToFrame(QQuickWindow *window, const std::function<void()> &action,
                 const std::function<bool()> &shown = {}) {
    struct Wait {
        QElapsedTimer timer;
        std::atomic_bool synced{false};
        std::atomic<qint64> swappedNs{-1};
        QEventLoop loop;
    };
    auto wait = std::make_shared<Wait>();
    const auto syncing = QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [wait, &shown] {
            if (!wait->synced) wait->synced = !shown || shown();
        },
        Qt::DirectConnection);
    const auto swapping = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [wait, window] {
            if (wait->synced && wait->swappedNs < 0) wait->swappedNs = wait->timer.nsecsElapsed();
            QMetaObject::invokeMethod(
                &wait->loop,
                [wait, window] {
                    if (wait->swappedNs >= 0)
                        wait->loop.quit();
                    else
                        window->update();
                },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    QTimer::singleShot(60000, &wait->loop, &QEventLoop::quit);
    wait->timer.start();
    action();
    window->update();
    if (wait->swappedNs < 0) wait->loop.exec();
    QObject::disconnect(syncing);
    QObject::disconnect(swapping);
    return wait->swappedNs < 0 ? -1.0 : double(wait->swappedNs) / 1e6;
}

double percentile(std::vector<double> samples, double p) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const auto rank = size_t(std::ceil(p * double(samples.size())));
    return samples[std::clamp<size_t>(rank, 1, samples.size()) - 1];
}

void reportFrames(benchmark::State &state, const std::vector<double> &frames) {
    state.counters["frames"] = double(frames.size());
    state.counters["p50_ms"] = percentile(frames, 0.50);
    state.counters["p95_ms"] = percentile(frames, 0.95);
    state.counters["max_ms"] = percentile(frames, 1.0);
    state.counters["over16ms"] =
        double(std::count_if(frames.begin(), frames.end(), [](double ms) { return ms > 16; }));
}

class AcceptingClipboard final : public ui::TextClipboard {
public:
    bool setText(const QString &) override { return true; }
};

// Items by identifier anywhere in the window's item tree, popups and list delegates included
// (delegates have no QObject parent, so findChild does not reach them).
QQuickItem *findItem(QQuickItem *item, const QString &identifier) {
    if (item->objectName() == identifier) return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, identifier)) return found;
    }
    return nullptr;
}

// The whole app, as the program starts it, over a fake store holding one of the collections.
struct HomeScreen {
    explicit HomeScreen(int collection, int count = -1) {
        const QString document = documentOf(collection, count);
        if (!document.isEmpty()) store->setDocument(document);
        app = ui::NotesApp::start(store, std::make_shared<AcceptingClipboard>());
        window = app->window();
        if (!window || !QTest::qWaitForWindowExposed(window)) return;
        if (!QTest::qWaitFor([this] { return !state()->loading(); }, 60000)) return;
        list = find(u"note-list"_s);
        search = find(u"search-notes"_s);
        if (search) search->forceActiveFocus();
        settle(200);
    }

    [[nodiscard]] bool ready() const {
        return list && search && search->hasActiveFocus() && state()->loadError().isEmpty() &&
               list->property("count").toInt() == int(state()->notes().size());
    }
    [[nodiscard]] ui::NotesHomeState *state() const { return app->home()->state(); }
    [[nodiscard]] QQuickItem *find(const QString &identifier) const {
        QQuickItem *root =
            window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem();
        return findItem(root, identifier);
    }
    // Lets the window finish what the last input started (delegates made in idle time, the
    // cursor's blink) before the next one, at the pace of quick typing.
    static void settle(int ms = 30) { QTest::qWait(ms); }

    std::shared_ptr<testsupport::FakeNoteStore> store = std::make_shared<testsupport::FakeNoteStore>();
    std::unique_ptr<ui::NotesApp> app;
    QQuickWindow *window = nullptr;
    QQuickItem *list = nullptr;
    QQuickItem *search = nullptr;
};

// ---- Search keystrokes -------------------------------------------------------------------------

using Keystroke = std::function<void(const HomeScreen &)>;

// A key with its text, as a keyboard without an input method delivers it.
Keystroke typed(const QString &text) {
    return [text](const HomeScreen &screen) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QGuiApplication::sendEvent(screen.window, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
        QGuiApplication::sendEvent(screen.window, &release);
    };
}

Keystroke backspace() {
    return [](const HomeScreen &screen) { QTest::keyClick(screen.window, Qt::Key_Backspace); };
}

// What a Korean input method sends for one key: the syllable it finished, if any, and the
// syllable it is composing now.
Keystroke composed(const QString &commit, const QString &preedit) {
    return [commit, preedit](const HomeScreen &screen) {
        QList<QInputMethodEvent::Attribute> attributes;
        if (!preedit.isEmpty()) attributes.append({QInputMethodEvent::Cursor, int(preedit.size()), 1});
        QInputMethodEvent event(preedit, attributes);
        event.setCommitString(commit);
        QCoreApplication::sendEvent(screen.search, &event);
    };
}

struct Typing {
    std::vector<Keystroke> keys; // the query typed, then erased
    QString query;               // the search text once the typing half is done
    size_t typedKeys = 0;
};

Typing typedThenErased(const QString &query) {
    Typing typing{{}, query, size_t(query.size())};
    for (const QChar c : query)
        typing.keys.push_back(typed(QString(c)));
    for (qsizetype i = 0; i < query.size(); ++i)
        typing.keys.push_back(backspace());
    return typing;
}

// "회의 자료" on a two-set keyboard: every jamo key changes the pre-edit, a syllable is committed
// when the next key cannot join it, and the space key commits before it types; the last syllable
// is committed by the key that ends the composition. Then Backspace, syllable by syllable.
Typing composedKorean() {
    Typing typing;
    typing.query = u"회의 자료"_s;
    typing.keys = {
        composed({}, u"ㅎ"_s),
        composed({}, u"호"_s),
        composed({}, u"회"_s),
        composed(u"회"_s, u"ㅇ"_s),
        composed({}, u"으"_s),
        composed({}, u"의"_s),
        [](const HomeScreen &screen) {
            composed(u"의"_s, {})(screen);
            typed(u" "_s)(screen);
        },
        composed({}, u"ㅈ"_s),
        composed({}, u"자"_s),
        composed({}, u"잘"_s),
        composed(u"자"_s, u"료"_s),
        composed(u"료"_s, {}),
    };
    typing.typedKeys = typing.keys.size();
    for (qsizetype i = 0; i < typing.query.size(); ++i)
        typing.keys.push_back(backspace());
    return typing;
}

enum Query : int { KoreanComposed, MeetingNotes, LatinVersion, FiveLetters };

Typing typingOf(int query) {
    switch (query) {
    case KoreanComposed:
        return composedKorean();
    case MeetingNotes:
        return typedThenErased(u"meeting notes"_s);
    case LatinVersion:
        return typedThenErased(u"qt v2.1"_s);
    default:
        return typedThenErased(u"qwert"_s);
    }
}

// One keystroke at a time into the search field, each timed to the next frame; the query is
// typed, erased and typed again until the iterations are done.
void searchKeystroke(benchmark::State &state) {
    HomeScreen screen(int(state.range(0)));
    if (!screen.ready()) {
        state.SkipWithError("the home screen did not load");
        return;
    }
    const Typing typing = typingOf(int(state.range(1)));
    std::vector<double> frames;
    size_t next = 0;
    for (auto _ : state) {
        const size_t step = next % typing.keys.size();
        const double ms = msToFrame(screen.window, [&] { typing.keys[step](screen); });
        if (ms < 0) {
            state.SkipWithError("no frame after a keystroke");
            return;
        }
        if (step + 1 == typing.typedKeys && screen.state()->query() != typing.query) {
            state.SkipWithError("the keystrokes did not reach the search field");
            return;
        }
        state.SetIterationTime(ms / 1e3);
        frames.push_back(ms);
        ++next;
        HomeScreen::settle();
    }
    reportFrames(state, frames);
}

// The floor under every row: a frame asked for with nothing changed.
void emptyFrame(benchmark::State &state) {
    HomeScreen screen(int(state.range(0)));
    if (!screen.ready()) {
        state.SkipWithError("the home screen did not load");
        return;
    }
    std::vector<double> frames;
    for (auto _ : state) {
        const double ms = msToFrame(screen.window, [] {});
        state.SetIterationTime(ms / 1e3);
        frames.push_back(ms);
        HomeScreen::settle();
    }
    reportFrames(state, frames);
}

// ---- Scrolling ---------------------------------------------------------------------------------

// The largest contentY of a list with no top margin.
qreal endOf(const QQuickItem *list) {
    return list->property("originY").toReal() + list->property("contentHeight").toReal() +
           list->property("bottomMargin").toReal() - list->height();
}

// Moves the list from its top to its end by `step` pixels a frame, each move timed to its frame;
// answers whether the last card was reached. The list's height estimate changes as cards are made,
// so the end is asked again at every step.
bool scrollThrough(QQuickWindow *window, QQuickItem *list, qreal step, std::vector<double> &frames,
                   double &worst) {
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    msToFrame(window, [] {});
    HomeScreen::settle(100);
    worst = 0;
    for (int guard = 0; guard < 100000; ++guard) {
        const qreal y = list->property("contentY").toReal();
        const qreal end = endOf(list);
        if (y >= end - 0.5) break;
        const double ms = msToFrame(window, [&] { list->setProperty("contentY", std::min(y + step, end)); });
        if (ms < 0) return false;
        frames.push_back(ms);
        worst = std::max(worst, ms);
    }
    QQuickItem *last = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, last),
                              Q_ARG(int, list->property("count").toInt() - 1));
    return last && last->isVisible();
}

void scrollList(benchmark::State &state) {
    HomeScreen screen(int(state.range(0)));
    if (!screen.ready()) {
        state.SkipWithError("the home screen did not load");
        return;
    }
    std::vector<double> frames;
    for (auto _ : state) {
        double worst = 0;
        if (!scrollThrough(screen.window, screen.list, qreal(state.range(1)), frames, worst)) {
            state.SkipWithError("the scroll did not reach the last card");
            return;
        }
        state.SetIterationTime(worst / 1e3);
    }
    reportFrames(state, frames);
}

// Qt's own way to list the same notes: a ListView of plain Text items (title, body cut at three
// lines, link, date) with the same size, spacing and model, in a window of its own.
const char *const plainListSource = R"(
import QtQuick
import Quillmere

ListView {
    spacing: 8
    clip: true
    bottomMargin: 100
    delegate: Column {
        id: card
        required property string title
        required property string body
        required property string url
        required property string dateLabel
        width: ListView.view.width
        padding: 16
        spacing: 4
        Text {
            width: card.width - 32
            text: card.title
            wrapMode: Text.Wrap
            font: Theme.titleMedium.font
        }
        Text {
            width: card.width - 32
            text: card.body
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            textFormat: Text.PlainText
            font: Theme.bodyMedium.font
        }
        Text {
            width: card.width - 32
            visible: card.url.length > 0
            text: card.url
            elide: Text.ElideRight
            textFormat: Text.PlainText
            font: Theme.bodyMedium.font
        }
        Text {
            text: card.dateLabel
            font: Theme.bodySmall.font
        }
    }
}
)";

void scrollPlainList(benchmark::State &state) {
    HomeScreen screen(int(state.range(0)));
    if (!screen.ready()) {
        state.SkipWithError("the home screen did not load");
        return;
    }
    uitest::QmlHarness harness;
    QQmlComponent component(&harness.engine());
    component.setData(plainListSource, QUrl());
    std::unique_ptr<QQuickItem> list(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
        {{u"model"_s, QVariant::fromValue(screen.state()->visibleNotes())}})));
    if (!list) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    list->setParentItem(harness.window()->contentItem());
    list->setSize(screen.list->size());
    std::vector<double> frames;
    for (auto _ : state) {
        double worst = 0;
        if (!scrollThrough(harness.window(), list.get(), qreal(state.range(1)), frames, worst)) {
            state.SkipWithError("the scroll did not reach the last item");
            return;
        }
        state.SetIterationTime(worst / 1e3);
    }
    reportFrames(state, frames);
}

// ---- Export ------------------------------------------------------------------------------------

QObject *exportPopup(const QQuickWindow *window) {
    for (QObject *object : window->findChildren<QObject *>()) {
        if (QByteArray(object->metaObject()->className()).startsWith("ExportDialogView")) return object;
    }
    return nullptr;
}

// The menu's "export", to the first frame that shows the dialog with the whole document in it;
// the counter `opened_ms` is the time until its opening transition had ended as well.
void openExport(benchmark::State &state) {
    HomeScreen screen(int(state.range(0)), int(state.range(1)));
    if (!screen.ready()) {
        state.SkipWithError("the home screen did not load");
        return;
    }
    const qsizetype length = notes::exportNotesJson(screen.state()->notes()).size();
    std::vector<double> opened;
    for (auto _ : state) {
        const Watchdog watchdog("openExport/" + std::to_string(state.range(0)) + "/" +
                                    std::to_string(state.range(1)),
                                std::chrono::seconds(60));
        QPointer<QQuickItem> field;
        QElapsedTimer sinceMenu;
        sinceMenu.start();
        const double ms = msToFrame(
            screen.window, [&] { screen.state()->menuSelected(ui::NotesHomeState::ExportNotes); },
            [&] {
                if (!field) field = screen.find(u"export-json"_s);
                return field && field->isVisible() && field->property("length").toInt() == length;
            });
        QPointer<QObject> popup = exportPopup(screen.window);
        if (ms < 0 || !popup) {
            state.SkipWithError("the export dialog did not show the document");
            return;
        }
        state.SetIterationTime(ms / 1e3);
        // Frame after frame until the transition has ended: the frame after that shows it at rest.
        for (int frame = 0; frame < 1000 && popup && !popup->property("opened").toBool(); ++frame)
            msToFrame(screen.window, [] {});
        msToFrame(screen.window, [] {});
        if (!popup || !popup->property("opened").toBool()) {
            state.SkipWithError("the export dialog never finished opening");
            return;
        }
        opened.push_back(double(sinceMenu.nsecsElapsed()) / 1e6);
        QMetaObject::invokeMethod(popup, "close");
        if (!QTest::qWaitFor([&] { return popup.isNull(); }, 5000)) {
            state.SkipWithError("the export dialog did not close");
            return;
        }
        HomeScreen::settle(200);
    }
    state.counters["opened_ms"] = percentile(opened, 0.5);
    state.counters["characters"] = double(length);
}

// Qt's own way to show the document: a read-only TextEdit breaking anywhere, as wide as the dialog's
// field, with the same font; timed from setting the text to the next frame.
const char *const plainTextSource = R"(
import QtQuick
import Quillmere

Flickable {
    width: 640
    height: 600
    contentWidth: width
    contentHeight: edit.height
    clip: true
    property alias text: edit.text
    TextEdit {
        id: edit
        width: 640
        readOnly: true
        wrapMode: TextEdit.WrapAnywhere
        textFormat: TextEdit.PlainText
        font.family: Theme.bodyMedium.font.family
        font.pixelSize: 12
    }
}
)";

void plainTextEdit(benchmark::State &state) {
    const QString document = documentOf(int(state.range(0)), int(state.range(1)));
    uitest::QmlHarness harness;
    QQmlComponent component(&harness.engine());
    component.setData(plainTextSource, QUrl());
    std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem *>(component.create()));
    if (!view) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    view->setParentItem(harness.window()->contentItem());
    harness.waitForFrame();
    for (auto _ : state) {
        const double ms = msToFrame(harness.window(), [&] { view->setProperty("text", document); });
        state.SetIterationTime(ms / 1e3);
        view->setProperty("text", QString());
        harness.waitForFrame();
        HomeScreen::settle(200);
    }
    state.counters["characters"] = double(document.size());
}

// The same TextEdit given the document while it is being created, as a binding to the dialog's
// document does: timed from the creation to the next frame. Above about 620,000 characters this
// does not finish for minutes (see bench/README.md), so only smaller documents are measured.
void plainTextEditAtCreation(benchmark::State &state) {
    const QString document = documentOf(int(state.range(0)), int(state.range(1)));
    uitest::QmlHarness harness;
    QQmlComponent component(&harness.engine());
    component.setData(plainTextSource, QUrl());
    for (auto _ : state) {
        std::unique_ptr<QQuickItem> view;
        const double ms = msToFrame(harness.window(), [&] {
            view.reset(
                qobject_cast<QQuickItem *>(component.createWithInitialProperties({{u"text"_s, document}})));
            if (view) view->setParentItem(harness.window()->contentItem());
        });
        if (!view) {
            state.SkipWithError(qPrintable(component.errorString()));
            return;
        }
        state.SetIterationTime(ms / 1e3);
        view.reset();
        harness.waitForFrame();
        HomeScreen::settle(200);
    }
    state.counters["characters"] = double(document.size());
}

} // namespace

// Arguments: the collection, then the query typed (keystrokes) or the pixels moved a frame
// (scrolls: a wheel's pace, and a fast fling that brings new cards into view every frame).
BENCHMARK(emptyFrame)
    ->Arg(Korean)
    ->Arg(NoNotes)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(100);
BENCHMARK(searchKeystroke)
    ->Args({Korean, KoreanComposed})
    ->Args({Korean, LatinVersion})
    ->Args({Ascii, MeetingNotes})
    ->Args({Unbroken, FiveLetters})
    ->Args({NoNotes, KoreanComposed})
    ->Args({NoNotes, MeetingNotes})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(200);
BENCHMARK(scrollList)
    ->Args({Korean, 100})
    ->Args({Korean, 1000})
    ->Args({Ascii, 100})
    ->Args({Unbroken, 100})
    ->Args({Unbroken, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(scrollPlainList)
    ->Args({Korean, 100})
    ->Args({Korean, 1000})
    ->Args({Unbroken, 100})
    ->Args({Unbroken, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
// Arguments: the collection and how many of its notes (-1: all). A watchdog ends the program
// when one opening shows no frame within a minute (see bench/README.md).
BENCHMARK(plainTextEdit)
    ->Args({Korean, 300})
    ->Args({Korean, 600})
    ->Args({Korean, -1})
    ->Args({Ascii, 250})
    ->Args({Ascii, -1})
    ->Args({Unbroken, 20})
    ->Args({Unbroken, -1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(plainTextEditAtCreation)
    ->Args({Korean, 300})
    ->Args({Korean, 600})
    ->Args({Unbroken, 20})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(openExport)
    ->Args({Korean, 300})
    ->Args({Korean, 600})
    ->Args({Ascii, 250})
    ->Args({Unbroken, 20})
    ->Args({Korean, -1})
    ->Args({Ascii, -1})
    ->Args({Unbroken, -1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The app's own settings (style, fonts, locale) before any view loads, as the program has them.
    ui::configureApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
