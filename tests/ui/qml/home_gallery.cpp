// Starts the whole app over an in-memory store, drives it into one state the way a user would and
// keeps it on screen, for screenshots:
//   home_gallery <state>
// where <state> is one of the names in `states` below. Prints "ready" once the state is drawn.

#include "fake_note_store.h"
#include "note_fixtures.h"
#include "notes/notes.h"
#include "qml_harness.h"
#include "recording_clipboard.h"
#include "ui/app/notes_app.h"
#include "ui/home/notes_home.h"
#include "ui/home/notes_home_state.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>

#include <cstdio>
#include <functional>
#include <map>

using namespace Qt::StringLiterals;

using fixtures::jan2024;
using fixtures::makeNote;

namespace {

// Microseconds after 2024-01-01 00:00 UTC of a Korean wall-clock time on the given day of 2024 (day 0
// is 1 January); Korea keeps UTC+9 all year.
constexpr qint64 seoul(int dayOfYear, int hour, int minutes) {
    constexpr qint64 minute = 60'000'000;
    return (qint64(dayOfYear) * 24 * 60 + (hour - 9) * 60 + minutes) * minute;
}

// A small collection as someone might keep it: plans, lists, links, one note without a title and
// one long entry, newest first as the screen lists them.
notes::NoteList collection() {
    return {
        makeNote(u"jeju"_s, u"제주 여행 계획"_s, seoul(130, 21, 0),
                 u"3박 4일 일정\n첫째 날: 공항 도착, 숙소 체크인, 협재 해변 산책\n둘째 날: 한라산 영실 코스\n"
                 u"셋째 날: 우도 자전거 일주\n넷째 날: 동문시장 들렀다가 출발"_s,
                 u"https://travel.example.kr/jeju/itinerary"_s),
        makeNote(u"book-club"_s, u"독서 모임 발제문: 『토지』 1부"_s, seoul(130, 19, 40),
                 u"1부는 최참판댁을 중심으로 평사리 사람들의 삶을 그린다. 인물이 많아 처음에는 관계를 "
                 u"따라가기 어렵지만, 마을의 계절과 농사일이 이야기의 리듬을 만들어 준다. 서희가 어린 "
                 u"나이에 집안의 몰락을 지켜보는 장면에서 작가는 개인의 슬픔보다 시대의 무게를 먼저 "
                 u"보여 준다. 이번 모임에서는 세 가지를 이야기해 보고 싶다. 첫째, 평사리라는 공간이 "
                 u"인물들의 선택을 어떻게 제한하는가. 둘째, 용이와 월선의 관계를 당시의 신분 질서 "
                 u"안에서 어떻게 읽을 수 있는가. 셋째, 방언으로 쓰인 대화가 읽는 경험을 어떻게 바꾸는가. "
                 u"각자 인상 깊었던 문단을 하나씩 골라 오면 좋겠다."_s),
        makeNote(u"laundry"_s, QString(), seoul(130, 8, 40), u"퇴근길에 세탁소에서 겨울 코트 찾아오기"_s),
        makeNote(u"groceries"_s, u"장보기 목록"_s, seoul(129, 18, 12),
                 u"우유 1L, 달걀 한 판, 두부, 대파, 양파 2개, 김치찌개용 돼지고기"_s),
        makeNote(u"meeting"_s, u"주간 회의 준비"_s, seoul(128, 10, 0),
                 u"발표 자료 검토하기\n회의실 예약 확인\n참석자에게 일정 공유"_s,
                 u"https://example.com/meetings/weekly"_s),
        makeNote(u"recipe"_s, u"된장찌개 레시피"_s, seoul(121, 19, 30),
                 u"멸치 육수 내기 → 된장 두 큰술 풀기 → 애호박, 감자, 두부 넣고 10분 끓이기 → 청양고추"_s,
                 u"https://recipes.example.kr/doenjang-jjigae"_s),
        makeNote(u"workout"_s, u"운동 기록"_s, seoul(118, 7, 15),
                 u"월: 달리기 5km (28분)\n수: 수영 1km\n금: 요가 50분"_s),
        makeNote(u"typography"_s, u"참고 링크"_s, seoul(110, 15, 0), QString(),
                 u"https://docs.example.org/guides/korean-typography/line-breaking-and-spacing"_s),
    };
}

// A document the app cannot read: a note whose identifier is a number.
const QString damagedDocument = u"{\"schemaVersion\":1,\"notes\":[{\"id\":1}]}"_s;

struct Home {
    std::shared_ptr<testsupport::FakeNoteStore> store = std::make_shared<testsupport::FakeNoteStore>();
    std::unique_ptr<ui::NotesApp> app;
    QQuickWindow *window = nullptr;
    bool failed = false;

    void start(std::optional<QString> document = notes::exportNotesJson(collection())) {
        if (document) store->setDocument(*document);
        app = ui::NotesApp::start(store, std::make_shared<testsupport::RecordingClipboard>());
        window = app->window();
        if (!window || !QTest::qWaitForWindowExposed(window))
            fail("the main window was never shown");
        else
            settled();
    }
    [[nodiscard]] ui::NotesHomeState *state() const { return app->home()->state(); }

    [[nodiscard]] QQuickItem *find(const QString &identifier) const {
        return uitest::QmlHarness::findIn(window, identifier);
    }
    [[nodiscard]] bool shown(const QString &identifier) const {
        const QQuickItem *item = find(identifier);
        return item && item->isVisible() && item->opacity() > 0;
    }
    // Waits for the item to show and any popup holding it to finish its opening transition.
    QQuickItem *await(const QString &identifier) {
        if (failed) return nullptr;
        if (!QTest::qWaitFor([&] { return shown(identifier); }, 5000)) {
            fail(qPrintable(identifier + u" never showed"_s));
            return nullptr;
        }
        QTest::qWait(300);
        return find(identifier);
    }
    void awaitGone(const QString &identifier) {
        if (!failed && !QTest::qWaitFor([&] { return !shown(identifier); }, 5000))
            fail(qPrintable(identifier + u" never went away"_s));
    }
    void settled() {
        if (!failed && !QTest::qWaitFor([&] { return !state()->loading() && !state()->saving(); }, 5000))
            fail("the home screen never settled");
    }
    void click(const QString &identifier) {
        const QQuickItem *item = await(identifier);
        if (!item) return;
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        if (!QRect(QPoint(), window->size()).contains(centre)) {
            fail(qPrintable(identifier + u" is outside the window"_s));
            return;
        }
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre);
    }
    void type(const QString &text) { uitest::QmlHarness::typeInto(window, text); }
    // Turns the mouse wheel over the item, one notch at a time, then waits for the list to stop.
    void scrollDown(const QString &identifier, int notches) {
        QQuickItem *item = await(identifier);
        if (!item) return;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < notches; ++i) {
            QWheelEvent wheel(centre, window->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            // Flickable reads the wheel's speed from the events' times.
            wheel.setTimestamp(quint64(clock.elapsed()) + 1);
            QGuiApplication::sendEvent(window, &wheel);
            QTest::qWait(40);
        }
        if (!QTest::qWaitFor([item] { return !item->property("moving").toBool(); }, 5000))
            fail(qPrintable(identifier + u" never stopped scrolling"_s));
    }
    void menu(const QString &item) {
        click(u"app-menu"_s);
        click(item);
    }
    // Rests the pointer on the app bar's empty middle, so that no card shows its hover tint.
    void restPointer() {
        if (window) QTest::mouseMove(window, QPoint(window->width() / 2, 32));
    }
    void fail(const char *what) {
        failed = true;
        std::fprintf(stderr, "home_gallery: %s\n", what);
    }
};

// The state reached from the home screen over the sample collection by clicking the items in turn,
// drawn once `shown` shows.
std::function<void(Home &)> afterClicks(const QStringList &clicks, const QString &shown) {
    return [clicks, shown](Home &h) {
        h.start();
        for (const QString &identifier : clicks)
            h.click(identifier);
        h.await(shown);
    };
}

const std::map<std::string, std::function<void(Home &)>> states = {
    {"home-main", afterClicks({}, u"note-jeju"_s)},
    {"home-scrolled",
     [](Home &h) {
         h.start();
         h.scrollDown(u"note-list"_s, 30);
     }},
    {"menu", afterClicks({u"app-menu"_s}, u"menu-about"_s)},
    {"home-empty",
     [](Home &h) {
         h.start(std::nullopt);
         h.await(u"empty-text"_s);
         h.await(u"new-note"_s);
     }},
    {"home-no-results",
     [](Home &h) {
         h.start();
         h.click(u"search-notes"_s);
         h.type(u"캠핑 장비"_s);
         h.await(u"empty-text"_s);
     }},
    {"home-error",
     [](Home &h) {
         h.start(damagedDocument);
         h.await(u"retry-load"_s);
     }},
    {"home-saving",
     [](Home &h) {
         h.start();
         h.store->holdSaves();
         h.click(u"delete-laundry"_s);
         h.click(u"confirm-delete"_s);
         h.awaitGone(u"confirm-delete"_s);
         h.await(u"saving-progress"_s);
     }},
    {"export", afterClicks({u"app-menu"_s, u"menu-export"_s}, u"export-json"_s)},
    {"delete-confirm", afterClicks({u"delete-jeju"_s}, u"confirm-delete"_s)},
    {"about", afterClicks({u"app-menu"_s, u"menu-about"_s}, u"view-licenses"_s)},
    {"licences",
     [](Home &h) {
         h.start();
         h.menu(u"menu-about"_s);
         h.click(u"view-licenses"_s);
         h.await(u"licence-list"_s);
         h.awaitGone(u"licence-loading"_s);
     }},
    {"snack-bar",
     [](Home &h) {
         h.start();
         // The new note is dated the morning after the newest one, not whenever this runs.
         h.state()->setClock(
             [] { return notes::Instant::fromMicrosecondsSinceEpoch(jan2024 + seoul(131, 9, 30)); });
         h.click(u"new-note"_s);
         h.await(u"note-title"_s);
         h.type(u"치과 예약 5월 20일 오후 3시"_s);
         h.click(u"save-note"_s);
         h.settled();
         h.awaitGone(u"note-title"_s);
         h.await(u"snack-bar"_s);
     }},
};

} // namespace

int main(int argc, char **argv) {
    // The dates on the cards are local times; shown as the collection's owner in Korea sees them.
    qputenv("TZ", "Asia/Seoul");
    QGuiApplication application(argc, argv);
    const auto state = argc > 1 ? states.find(argv[1]) : states.end();
    if (state == states.end()) {
        std::fputs("usage: home_gallery <state>; states:", stderr);
        for (const auto &[name, setUp] : states)
            std::fprintf(stderr, " %s", name.c_str());
        std::fputs("\n", stderr);
        return 2;
    }
    Home home;
    state->second(home);
    if (home.failed) return 1;
    home.restPointer();
    QTest::qWait(400);
    std::puts("ready");
    std::fflush(stdout);
    return application.exec();
}
