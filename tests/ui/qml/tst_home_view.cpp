#include "fake_note_store.h"
#include "note_fixtures.h"
#include "notes/notes.h"
#include "qml_harness.h"
#include "recording_clipboard.h"
#include "spoken_news.h"
#include "storage/preferences.h"
#include "storage/preferences_note_store.h"
#include "task_runner.h"
#include "ui/app/notes_app.h"
#include "ui/home/notes_home.h"
#include "ui/home/notes_home_state.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

using namespace notes;
using fixtures::makeNote;
using testsupport::FakeNoteStore;

namespace {

NoteList threeNotes() {
    return {makeNote(u"a"_s, u"장보기"_s, 10, u"우유\n빵\n달걀\n치즈\n사과"_s),
            makeNote(u"b"_s, u"회의 메모"_s, 30, {}, u"https://example.com/meeting"_s),
            makeNote(u"c"_s, QString(), 20, u"   "_s, u"https://example.com/c"_s)};
}

// The whole app, as the program starts it, over a fake store and clipboard.
struct App {
    explicit App(std::optional<QString> document = std::nullopt, bool holdLoad = false) {
        if (document) store->setDocument(*document);
        if (holdLoad) store->holdLoads();
        app = ui::NotesApp::start(store, clipboard);
        window = app->window();
        exposed = window && QTest::qWaitForWindowExposed(window);
    }
    ~App() { app.reset(); }

    [[nodiscard]] ui::NotesHomeState *state() const { return app->home()->state(); }
    [[nodiscard]] QQuickItem *find(const QString &identifier) const {
        return uitest::QmlHarness::findIn(window, identifier);
    }
    [[nodiscard]] bool shown(const QString &identifier) const {
        const QQuickItem *item = find(identifier);
        return item && item->isVisible();
    }
    bool ready() {
        return QTest::qWaitFor([this] { return !state()->loading() && !state()->saving(); });
    }
    void click(const QString &identifier, Qt::MouseButton button = Qt::LeftButton) {
        QTRY_VERIFY2(find(identifier) && find(identifier)->isVisible(), qPrintable(identifier));
        QQuickItem *item = find(identifier);
        // Let a popup finish its opening transition before it is clicked.
        QTest::qWait(250);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, button, Qt::NoModifier, centre.toPoint());
    }
    void type(const QString &text) { uitest::QmlHarness::typeInto(window, text); }
    [[nodiscard]] QString text(const QString &identifier) const {
        const QQuickItem *item = find(identifier);
        return item ? item->property("text").toString() : QString();
    }
    // The message the snack bar shows now, if any.
    [[nodiscard]] QString snackBar() const {
        const QQuickItem *text = find(u"snack-bar"_s);
        return text && text->isVisible() && text->opacity() > 0 ? text->property("text").toString()
                                                                : QString();
    }

    std::shared_ptr<FakeNoteStore> store = std::make_shared<FakeNoteStore>();
    std::shared_ptr<testsupport::RecordingClipboard> clipboard =
        std::make_shared<testsupport::RecordingClipboard>();
    std::unique_ptr<ui::NotesApp> app;
    QQuickWindow *window = nullptr;
    bool exposed = false;
};

QAccessibleInterface *accessibleOf(QObject *object) {
    return QAccessible::queryAccessibleInterface(object);
}

// Whether a screen reader reaches an object with this role and name anywhere in the window.
bool reaches(QAccessibleInterface *node, QAccessible::Role role, const QString &name) {
    if (!node || node->state().invisible) return false;
    if (node->role() == role && node->text(QAccessible::Name) == name) return true;
    for (int i = 0; i < node->childCount(); ++i) {
        if (reaches(node->child(i), role, name)) return true;
    }
    return false;
}

// Shows the window and runs `record` once, while its first frame's scene is taken over, when the
// items stand still (on the render thread, if there is one, while this thread waits); true once it
// has run.
bool recordFirstFrame(QQuickWindow *window, std::function<void()> record) {
    // `seen` is touched on the render thread only; `recorded` hands the record over once written.
    struct FirstFrame {
        bool seen = false;
        std::atomic_bool recorded = false;
    };
    const auto first = std::make_shared<FirstFrame>();
    const QMetaObject::Connection connection = QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [first, record = std::move(record)] {
            if (std::exchange(first->seen, true)) return;
            record();
            first->recorded = true;
        },
        Qt::DirectConnection);
    const bool done =
        QTest::qWaitForWindowExposed(window) && QTest::qWaitFor([&] { return first->recorded.load(); });
    QObject::disconnect(connection);
    return done;
}

// Notes with one title each, the first the newest.
NoteList numberedNotes(int count) {
    NoteList list;
    for (int i = 0; i < count; ++i)
        list.append(makeNote(u"n%1"_s.arg(i), u"메모 %1"_s.arg(i), 1000 - i));
    return list;
}

} // namespace

class TestHomeView : public QObject {
    Q_OBJECT

private slots:
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }
    void firstStartEmpty();
    void windowOpensOnWhatWasRead_data();
    void windowOpensOnWhatWasRead();
    void cardsOutOfViewFollowTheFirstFrame();
    void damagedDocumentThenRetry();
    void createNote();
    void editAndDeleteByKeyboard();
    void deleteAsksAndOutsideClickKeeps();
    void savingStateDisablesControls();
    void exportCopiesShownText();
    void secondMessageReplacesFirst();
    void cardsShowTheirNotes();
    void textsAreMeasuredUnhinted();
    void searchFollowsComposition();
    void aboutAndLicencesFromMenu();
    void programStartShowsStoredNotes();
    void finishLetsTheWriteEnd();
    void cardsReadAsShown();
    void listIsOneTabStop();
    void searchedThenErasedListReadsShownCardsInOrder();
    void dialogsHideTheHomeScreenAndStartOnASafeButton();
    void failedSaveIsSaidAndFocusesTheField_data();
    void failedSaveIsSaidAndFocusesTheField();
    void menuOpenedFromTheKeyboardStartsOnItsFirstItem();
    void snackBarLiesBeneathDialogs();
    void lastCardClearsTheFloatingButton();
    void openersNameTheDialogsTheyOpen_data();
    void openersNameTheDialogsTheyOpen();
    void clickWhileADialogOpensKeepsTheFocus_data();
    void clickWhileADialogOpensKeepsTheFocus();
};

void TestHomeView::firstStartEmpty() {
    App a(std::nullopt, true);
    QVERIFY(a.exposed);
    QCOMPARE(a.window->title(), u"Quillmere"_s);
    QVERIFY(a.shown(u"loading"_s));
    QVERIFY(!a.find(u"new-note"_s));
    a.store->releaseLoads();
    QVERIFY(a.ready());
    QTRY_VERIFY(a.shown(u"main-view"_s));
    QVERIFY(!a.shown(u"loading"_s));
    QCOMPARE(a.text(u"note-count"_s), u"메모 0개 / 전체 0개"_s);
    QVERIFY(a.shown(u"empty-text"_s));
    QCOMPARE(a.text(u"empty-text"_s), u"아직 메모가 없습니다.\n새 메모로 첫 기록을 남겨보십시오."_s);
    QTRY_VERIFY(a.shown(u"new-note"_s));
    QCOMPARE(a.snackBar(), QString());
}

// A read that ends soon opens the window on its outcome: the loading view is never drawn for it.
// (A read held back opens it on the loading view: firstStartEmpty.)
void TestHomeView::windowOpensOnWhatWasRead_data() {
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("item");
    QTest::newRow("notes") << true << exportNotesJson(threeNotes()) << u"main-view"_s << u"note-a"_s;
    QTest::newRow("nothing stored") << false << QString() << u"main-view"_s << u"empty-text"_s;
    QTest::newRow("damaged") << true << u"{\"schemaVersion\":1"_s << u"load-error"_s << u"retry-load"_s;
}

void TestHomeView::windowOpensOnWhatWasRead() {
    QFETCH(bool, stored);
    QFETCH(QString, document);
    QFETCH(QString, view);
    QFETCH(QString, item);
    auto store = std::make_shared<FakeNoteStore>();
    if (stored) store->setDocument(document);
    const std::unique_ptr<ui::NotesApp> app =
        ui::NotesApp::start(store, std::make_shared<testsupport::RecordingClipboard>());
    QQuickWindow *window = app->window();
    QVERIFY(window);
    QVERIFY(!window->isVisible());
    // What the window's first frame holds.
    QStringList shownAtOpening;
    bool loadingAtOpening = true;
    QVERIFY(recordFirstFrame(window, [&] {
        loadingAtOpening = app->home()->state()->loading();
        for (const QString &name : {u"loading"_s, u"main-view"_s, u"load-error"_s, item}) {
            const QQuickItem *found = uitest::QmlHarness::findIn(window, name);
            if (found && found->isVisible()) shownAtOpening.append(name);
        }
    }));
    QVERIFY(!loadingAtOpening);
    QCOMPARE(shownAtOpening, (QStringList{view, item}));
}

// The window's first frame waits only for the cards it shows; those just below the view, which make
// the first scroll smooth, are made once that frame is out.
void TestHomeView::cardsOutOfViewFollowTheFirstFrame() {
    auto store = std::make_shared<FakeNoteStore>();
    store->setDocument(exportNotesJson(numberedNotes(40)));
    const std::unique_ptr<ui::NotesApp> app =
        ui::NotesApp::start(store, std::make_shared<testsupport::RecordingClipboard>());
    QQuickWindow *window = app->window();
    QVERIFY(window);
    const QQuickItem *list = uitest::QmlHarness::findIn(window, u"note-list"_s);
    QVERIFY(list);
    // The cards made, in view and wholly below it.
    const auto cards = [list] {
        std::pair<int, int> made{0, 0};
        const auto *content = list->property("contentItem").value<QQuickItem *>();
        const qreal end = list->property("contentY").toReal() + list->height();
        for (const QQuickItem *card : content->childItems()) {
            if (!card->isVisible() || !card->objectName().startsWith(u"note-"_s)) continue;
            ++(card->y() >= end ? made.second : made.first);
        }
        return made;
    };
    std::pair<int, int> atOpening{-1, -1};
    QVERIFY(recordFirstFrame(window, [&] { atOpening = cards(); }));
    QVERIFY2(atOpening.first > 0, "no card in the first frame");
    QCOMPARE(atOpening.second, 0);
    QTRY_VERIFY(cards().second > 0);
}

// Hinting would change nothing drawn on the GPU and only cost time; a font made elsewhere that
// asked for it would also lay its text out with another engine than the rest.
void TestHomeView::textsAreMeasuredUnhinted() {
    App a(exportNotesJson(threeNotes()));
    QVERIFY(a.ready());
    a.click(u"note-b"_s);
    QTRY_VERIFY(a.shown(u"note-title"_s));
    QStringList hinted;
    int texts = 0;
    std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
        const QVariant font = item->property("font");
        if (font.typeId() == QMetaType::QFont) {
            ++texts;
            if (font.value<QFont>().hintingPreference() != QFont::PreferNoHinting)
                hinted.append(QString::fromUtf8(item->metaObject()->className()) + u' ' + item->objectName());
        }
        for (QQuickItem *child : item->childItems())
            visit(child);
    };
    visit(a.window->contentItem());
    QVERIFY(texts > 20);
    QVERIFY2(hinted.isEmpty(), qPrintable(hinted.join(u", "_s)));
}

void TestHomeView::damagedDocumentThenRetry() {
    const QString damaged = u"{\"schemaVersion\":1,\"notes\":[{\"id\":1}]}"_s;
    App a(damaged);
    QVERIFY(a.ready());
    QTRY_VERIFY(a.shown(u"load-error"_s));
    QVERIFY(!a.shown(u"main-view"_s));
    QVERIFY(!a.find(u"new-note"_s));
    // Ctrl+N does nothing while the document is unreadable.
    QTest::keyClick(a.window, Qt::Key_N, Qt::ControlModifier);
    QTest::qWait(50);
    QVERIFY(!a.find(u"note-title"_s));
    QCOMPARE(a.store->document(), std::optional<QString>(damaged));

    a.store->setDocument(exportNotesJson(threeNotes()));
    a.click(u"retry-load"_s);
    QVERIFY(a.ready());
    QTRY_VERIFY(a.shown(u"main-view"_s));
    QTRY_VERIFY(a.find(u"note-b"_s));
    QCOMPARE(a.text(u"note-count"_s), u"메모 3개 / 전체 3개"_s);
}

void TestHomeView::createNote() {
    App a;
    QVERIFY(a.ready());
    a.click(u"new-note"_s);
    QTRY_VERIFY(a.find(u"note-title"_s) && a.find(u"note-title"_s)->hasActiveFocus());
    a.type(u"첫 메모"_s);
    a.click(u"save-note"_s);
    QVERIFY(a.ready());
    QTRY_COMPARE(a.state()->totalCount(), 1);
    QTRY_COMPARE(a.snackBar(), u"메모를 저장했습니다."_s);
    const QString id = a.state()->notes().first().id();
    QTRY_VERIFY(a.find(u"note-"_s + id));
    QTRY_VERIFY(!a.find(u"note-title"_s));
    QCOMPARE(parseNotesJson(*a.store->document()).first().title(), u"첫 메모"_s);
}

void TestHomeView::editAndDeleteByKeyboard() {
    App a(exportNotesJson(threeNotes()));
    QVERIFY(a.ready());
    QTRY_VERIFY(a.find(u"note-b"_s));
    // Ctrl+F, then Down to the first card (the newest), Enter opens it.
    QTest::keyClick(a.window, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(a.find(u"search-notes"_s)->hasActiveFocus());
    QTest::keyClick(a.window, Qt::Key_Down);
    QTRY_VERIFY(a.find(u"note-b"_s)->hasActiveFocus());
    QTest::keyClick(a.window, Qt::Key_Down);
    QTRY_VERIFY(a.find(u"note-c"_s)->hasActiveFocus());
    // The card reached with the arrow keys shows its focus ring.
    QVERIFY(a.find(u"note-c"_s)->property("visualFocus").toBool());
    QTest::keyClick(a.window, Qt::Key_Up);
    QTRY_VERIFY(a.find(u"note-b"_s)->hasActiveFocus());
    QTest::keyClick(a.window, Qt::Key_Return);
    QTRY_VERIFY(a.find(u"note-title"_s));
    QTRY_COMPARE(a.text(u"note-title"_s), u"회의 메모"_s);
    QTest::keyClick(a.window, Qt::Key_Back);
    QTRY_VERIFY(!a.find(u"note-title"_s));
    // Delete on the focused card asks; Escape closes the question without deleting.
    a.find(u"note-b"_s)->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(a.window, Qt::Key_Delete);
    QTRY_VERIFY(a.shown(u"confirm-delete"_s));
    QTest::keyClick(a.window, Qt::Key_Escape);
    QTRY_VERIFY(!a.find(u"confirm-delete"_s));
    QCOMPARE(a.state()->totalCount(), 3);
    QCOMPARE(a.store->saves(), 0);
    // Ctrl+N opens a new note.
    QTest::keyClick(a.window, Qt::Key_N, Qt::ControlModifier);
    QTRY_VERIFY(a.find(u"note-title"_s));
    QCOMPARE(a.text(u"note-title"_s), QString());
}

void TestHomeView::deleteAsksAndOutsideClickKeeps() {
    App a(exportNotesJson(threeNotes()));
    QVERIFY(a.ready());
    a.click(u"delete-b"_s);
    QTRY_VERIFY(a.shown(u"confirm-delete"_s));
    // A click outside the dialog closes it with no answer.
    QTest::mouseClick(a.window, Qt::LeftButton, Qt::NoModifier, QPoint(5, a.window->height() - 5));
    QTRY_VERIFY(!a.find(u"confirm-delete"_s));
    QCOMPARE(a.state()->totalCount(), 3);
    QVERIFY(a.find(u"note-b"_s));

    a.click(u"delete-b"_s);
    QTRY_VERIFY(a.shown(u"confirm-delete"_s));
    a.click(u"confirm-delete"_s);
    QVERIFY(a.ready());
    QTRY_COMPARE(a.state()->totalCount(), 2);
    QTRY_VERIFY(!a.find(u"note-b"_s));
    QTRY_COMPARE(a.snackBar(), u"메모를 삭제했습니다."_s);
}

void TestHomeView::savingStateDisablesControls() {
    App a(exportNotesJson(threeNotes()));
    QVERIFY(a.ready());
    a.store->holdSaves();
    a.click(u"delete-a"_s);
    QTRY_VERIFY(a.shown(u"confirm-delete"_s));
    a.click(u"confirm-delete"_s);
    QTRY_VERIFY(a.state()->saving());
    QTRY_VERIFY(!a.find(u"confirm-delete"_s));
    QTRY_COMPARE(a.find(u"saving-progress"_s)->opacity(), 1.0);
    QTRY_VERIFY(!a.find(u"new-note"_s));
    QVERIFY(!a.find(u"search-notes"_s)->isEnabled());
    QVERIFY(!a.find(u"note-b"_s)->isEnabled());
    QVERIFY(!a.find(u"delete-b"_s)->isEnabled());
    a.click(u"app-menu"_s);
    QTRY_VERIFY(a.shown(u"menu-about"_s));
    QVERIFY(!a.find(u"menu-import"_s)->isEnabled());
    QVERIFY(!a.find(u"menu-export"_s)->isEnabled());
    QVERIFY(a.find(u"menu-about"_s)->isEnabled());
    QTest::keyClick(a.window, Qt::Key_Escape);
    a.store->releaseSaves();
    QVERIFY(a.ready());
    QTRY_VERIFY(a.shown(u"new-note"_s));
    QVERIFY(a.find(u"search-notes"_s)->isEnabled());
    QCOMPARE(a.find(u"saving-progress"_s)->opacity(), 0.0);
}

void TestHomeView::exportCopiesShownText() {
    App a(exportNotesJson(threeNotes()));
    QVERIFY(a.ready());
    a.click(u"app-menu"_s);
    a.click(u"menu-export"_s);
    QTRY_VERIFY(a.shown(u"export-json"_s));
    const QString shown = a.text(u"export-json"_s);
    QCOMPARE(shown, exportNotesJson(threeNotes()));
    a.click(u"copy-export"_s);
    QTRY_COMPARE(a.snackBar(), u"JSON을 복사했습니다."_s);
    QCOMPARE(a.clipboard->text, shown);
    QVERIFY(a.shown(u"export-json"_s));

    a.clipboard->works = false;
    a.click(u"copy-export"_s);
    QTRY_COMPARE(a.snackBar(), u"복사하지 못했습니다. JSON 텍스트를 선택하여 복사하십시오."_s);
    QVERIFY(a.shown(u"export-json"_s));
    QTest::keyClick(a.window, Qt::Key_Escape);
    QTRY_VERIFY(!a.find(u"export-json"_s));
}

void TestHomeView::secondMessageReplacesFirst() {
    App a(exportNotesJson(threeNotes()));
    QVERIFY(a.ready());
    emit a.state()->message(u"첫째"_s);
    QTRY_COMPARE(a.snackBar(), u"첫째"_s);
    emit a.state()->message(u"둘째"_s);
    QTRY_COMPARE(a.snackBar(), u"둘째"_s);
    // One host, one message: the first is gone, not queued behind the second.
    QTest::qWait(200);
    QCOMPARE(a.snackBar(), u"둘째"_s);
}

void TestHomeView::cardsShowTheirNotes() {
    App a(exportNotesJson(threeNotes()));
    QVERIFY(a.ready());
    QTRY_VERIFY(a.find(u"note-c"_s));
    const auto texts = [&](const QString &card) {
        QStringList out;
        for (const QQuickItem *item : a.find(card)->findChildren<QQuickItem *>()) {
            // Icons are glyphs of the icon font, not texts of the note.
            if (item->isVisible() && item->inherits("QQuickText") &&
                !item->property("text").toString().isEmpty() &&
                item->property("font").value<QFont>().family() != u"Material Icons Outlined")
                out.append(item->property("text").toString());
        }
        return out;
    };
    QVERIFY(texts(u"note-c"_s).contains(u"제목 없는 메모"_s));
    QVERIFY(texts(u"note-c"_s).contains(u"   "_s));
    QVERIFY(texts(u"note-b"_s).contains(u"https://example.com/meeting"_s));
    QCOMPARE(texts(u"note-a"_s).size(), 3); // title, body, date: no link line
    // Newest first: b (30), c (20), a (10).
    QVERIFY(a.find(u"note-b"_s)->y() < a.find(u"note-c"_s)->y());
    QVERIFY(a.find(u"note-c"_s)->y() < a.find(u"note-a"_s)->y());
    // A five-line body shows its first three lines, the third ending in an ellipsis.
    const QQuickItem *body = nullptr;
    for (const QQuickItem *item : a.find(u"note-a"_s)->findChildren<QQuickItem *>()) {
        if (item->property("text") == u"우유\n빵\n달걀…"_s) body = item;
    }
    QVERIFY(body);
    QVERIFY(body->isVisible());
    QCOMPARE(body->property("lineCount").toInt(), 3);
    // Searching filters the cards and the counts.
    a.find(u"search-notes"_s)->forceActiveFocus();
    a.type(u"회의"_s);
    QTRY_COMPARE(a.text(u"note-count"_s), u"메모 1개 / 전체 3개"_s);
    QTRY_VERIFY(!a.find(u"note-a"_s));
    a.type(u"없는말"_s);
    QTRY_COMPARE(a.text(u"empty-text"_s), u"검색 결과가 없습니다."_s);
    // Cards searched out of view are kept for reuse; each note still answers to one card only.
    a.state()->setQuery(QString());
    QTRY_VERIFY(a.shown(u"note-a"_s) && a.shown(u"note-b"_s) && a.shown(u"note-c"_s));
    const std::function<int(const QQuickItem *, const QString &)> named = [&](const QQuickItem *item,
                                                                              const QString &name) {
        int found = item->objectName() == name ? 1 : 0;
        for (const QQuickItem *child : item->childItems())
            found += named(child, name);
        return found;
    };
    for (const QString &card : {u"note-a"_s, u"note-b"_s, u"note-c"_s, u"delete-a"_s})
        QCOMPARE(named(a.window->contentItem(), card), 1);
}

// The search filters on what the field shows: the syllable being composed counts at once, at the
// cursor, and its commit leaves the query as it was.
void TestHomeView::searchFollowsComposition() {
    App a(exportNotesJson(threeNotes()));
    QVERIFY(a.ready());
    QQuickItem *search = a.find(u"search-notes"_s);
    search->forceActiveFocus();
    a.type(u"의"_s);
    QTRY_COMPARE(a.state()->query(), u"의"_s);
    search->setProperty("cursorPosition", 0);
    const auto send = [&](const QString &preedit, const QString &commit) {
        QInputMethodEvent event(preedit, {});
        event.setCommitString(commit);
        QCoreApplication::sendEvent(search, &event);
    };
    send(u"ㅎ"_s, {});
    QTRY_COMPARE(a.state()->query(), u"ㅎ의"_s);
    QCOMPARE(search->property("text").toString(), u"의"_s);
    QTRY_COMPARE(a.text(u"empty-text"_s), u"검색 결과가 없습니다."_s);
    send(u"회"_s, {});
    QTRY_COMPARE(a.state()->query(), u"회의"_s);
    QTRY_COMPARE(a.text(u"note-count"_s), u"메모 1개 / 전체 3개"_s);
    QTRY_VERIFY(a.find(u"note-b"_s));
    // The field keeps showing its own text with the composition, not a copy of the query.
    QCOMPARE(search->property("text").toString(), u"의"_s);
    QCOMPARE(search->property("preeditText").toString(), u"회"_s);
    send({}, u"회"_s);
    QTRY_COMPARE(search->property("text").toString(), u"회의"_s);
    QCOMPARE(a.state()->query(), u"회의"_s);
    // A composition given up leaves the committed text.
    send(u"ㄱ"_s, {});
    QTRY_COMPARE(a.state()->query(), u"회ㄱ의"_s);
    send({}, {});
    QTRY_COMPARE(a.state()->query(), u"회의"_s);
    QCOMPARE(search->property("text").toString(), u"회의"_s);
}

// "앱 정보" opens the about box even while a write is under way, and its licence page lists the
// font's licence.
void TestHomeView::aboutAndLicencesFromMenu() {
    App a(exportNotesJson(threeNotes()));
    QVERIFY(a.ready());
    a.store->holdSaves();
    a.click(u"delete-a"_s);
    a.click(u"confirm-delete"_s);
    QTRY_VERIFY(a.state()->saving());
    QTRY_VERIFY(!a.find(u"confirm-delete"_s));
    a.click(u"app-menu"_s);
    a.click(u"menu-about"_s);
    QTRY_VERIFY(a.shown(u"view-licenses"_s));
    a.click(u"view-licenses"_s);
    QTRY_VERIFY(a.shown(u"licence-list"_s));
    QTRY_VERIFY(uitest::QmlHarness::visibleTexts(a.find(u"licence-list"_s)).contains(u"Noto Sans KR"_s));
    a.store->releaseSaves();
    QVERIFY(a.ready());
}

// The program's own start-up path over a stored document in a temporary config folder.
void TestHomeView::programStartShowsStoredNotes() {
    QTemporaryDir config;
    QVERIFY(config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    ui::installPreferences();
    {
        storage::PreferencesNoteStore store;
        const auto saved = testsupport::start(store.save(threeNotes()));
        QVERIFY(testsupport::waitFor(saved));
        QVERIFY(!saved->error);
    }
    const std::unique_ptr<ui::NotesApp> app = ui::NotesApp::start();
    QVERIFY(app->window());
    QVERIFY(QTest::qWaitForWindowExposed(app->window()));
    QTRY_VERIFY(uitest::QmlHarness::findIn(app->window(), u"note-b"_s));
    QCOMPARE(uitest::QmlHarness::findIn(app->window(), u"note-count"_s)->property("text").toString(),
             u"메모 3개 / 전체 3개"_s);
}

// What the program does after its window has closed: a write under way finishes first, within
// the limit given.
void TestHomeView::finishLetsTheWriteEnd() {
    App a(exportNotesJson(threeNotes()));
    QVERIFY(a.ready());
    a.store->holdSaves();
    a.click(u"delete-a"_s);
    a.click(u"confirm-delete"_s);
    QTRY_VERIFY(a.state()->saving());
    a.window->close();
    QVERIFY(!a.app->finish(std::chrono::milliseconds(100)));
    QTimer::singleShot(100, a.store.get(), [store = a.store] { store->releaseSaves(); });
    QVERIFY(a.app->finish(std::chrono::seconds(5)));
    QVERIFY(!a.state()->saving());
    QCOMPARE(parseNotesJson(a.store->document().value_or(QString())).size(), 2);
}

// A card is read as its title, then its body as shown, its link and its date; its delete button
// names the note it deletes.
void TestHomeView::cardsReadAsShown() {
    // Bodies the card cuts inside a line: one run of letters with no break opportunity, and a
    // paragraph of words.
    const QString unbroken(notes::maxBodyCodeUnits, u'a');
    const QString words = u"오늘 회의에서 정한 일을 정리합니다 "_s.repeated(60);
    NoteList notes = threeNotes();
    notes.append(makeNote(u"d"_s, u"긴 줄"_s, 50, unbroken));
    notes.append(makeNote(u"e"_s, u"긴 문단"_s, 40, words));
    App a(exportNotesJson(notes));
    QVERIFY(a.ready());
    // The cards below the view are made after the first frame.
    for (const char *id : {"note-a", "note-b", "note-c", "note-d", "note-e"})
        QTRY_VERIFY2(a.find(QString::fromLatin1(id)), id);
    for (const auto &[id, body] : {std::pair(u"note-d"_s, unbroken), std::pair(u"note-e"_s, words)}) {
        const QString description = accessibleOf(a.find(id))->text(QAccessible::Description);
        const QString spoken = description.section(u'\n', 0, 0);
        QCOMPARE(description.section(u'\n', 1), a.find(id)->property("dateLabel").toString());
        // What the card shows: the start of the body on its three lines, then the ellipsis.
        QVERIFY2(spoken.endsWith(u'…'), qPrintable(spoken));
        QVERIFY2(body.startsWith(spoken.chopped(1)), qPrintable(spoken));
        QVERIFY2(spoken.size() > 40 && spoken.size() < 400, qPrintable(spoken));
    }
    const auto date = [&a](const char *id) {
        return a.find(QString::fromLatin1(id))->property("dateLabel").toString();
    };
    const QList<std::tuple<const char *, QString, QString>> expected = {
        {"note-a", u"장보기"_s, u"우유\n빵\n달걀…\n"_s + date("note-a")},
        {"note-b", u"회의 메모"_s, u"https://example.com/meeting\n"_s + date("note-b")},
        {"note-c", u"제목 없는 메모"_s, u"   \nhttps://example.com/c\n"_s + date("note-c")},
    };
    for (const auto &[id, name, description] : expected) {
        QAccessibleInterface *card = accessibleOf(a.find(QString::fromLatin1(id)));
        QCOMPARE(card->text(QAccessible::Name), name);
        QCOMPARE(card->text(QAccessible::Description), description);
        const QString deleteId = u"delete-"_s + QString::fromLatin1(id).mid(5);
        QCOMPARE(accessibleOf(a.find(deleteId))->text(QAccessible::Name), u"메모 삭제: "_s + name);
    }
}

// The program starts with the focus in the search; the list is one Tab stop whose current card
// takes the focus, and Tab or Shift+Tab on a card leaves the list.
void TestHomeView::listIsOneTabStop() {
    App a(exportNotesJson(threeNotes()));
    QVERIFY(a.ready());
    QTRY_VERIFY(a.find(u"search-notes"_s)->hasActiveFocus());
    // The Tab order as Qt walks it, from each item forwards and backwards.
    const auto next = [&a](const QString &from, bool forward) {
        QQuickItem *item = a.find(from)->nextItemInFocusChain(forward);
        return item ? item->objectName() : QString();
    };
    // Once the list has made its current card.
    QTRY_COMPARE(next(u"search-notes"_s, true), u"note-b"_s);
    QCOMPARE(next(u"note-b"_s, true), u"new-note"_s);
    QCOMPARE(next(u"new-note"_s, false), u"note-b"_s);
    QCOMPARE(next(u"note-b"_s, false), u"search-notes"_s);
    QTest::keyClick(a.window, Qt::Key_Down);
    QTRY_VERIFY(a.find(u"note-b"_s)->hasActiveFocus());
    QTest::keyClick(a.window, Qt::Key_Down);
    QTRY_VERIFY(a.find(u"note-c"_s)->hasActiveFocus());
    // Back into the list at the card left last; no other card or delete button is a stop.
    QCOMPARE(next(u"search-notes"_s, true), u"note-c"_s);
    QCOMPARE(next(u"new-note"_s, false), u"note-c"_s);
    QCOMPARE(next(u"note-c"_s, true), u"new-note"_s);
}

// After a search is typed and erased, the list holds cards kept aside for reuse; a screen reader
// reaches only the cards shown, top to bottom, and hears the result count once typing pauses.
void TestHomeView::searchedThenErasedListReadsShownCardsInOrder() {
    uitest::SpokenNews news;
    QVERIFY(news.listening());
    App a(exportNotesJson(numberedNotes(40)));
    QVERIFY(a.ready());
    QTRY_VERIFY(a.find(u"search-notes"_s)->hasActiveFocus());
    a.type(u"메모 3"_s);
    QTRY_COMPARE(a.state()->visibleNotes()->rowCount(), 11);
    // Said once typing pauses: not the count after each key.
    QTRY_COMPARE(news.said(), QStringList{u"메모 11개 / 전체 40개"_s});
    a.type(u"9"_s);
    QTRY_COMPARE(news.said(), (QStringList{u"메모 11개 / 전체 40개"_s, u"메모 1개 / 전체 40개"_s}));
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(a.window, Qt::Key_Backspace);
    QTRY_COMPARE(a.state()->visibleNotes()->rowCount(), 40);
    QVERIFY(a.ready());
    QAccessibleInterface *list = accessibleOf(a.find(u"note-list"_s));
    QVERIFY(list);
    // Once the list has laid itself out again: the cards near the view, each once, newest first
    // (consecutive numbers), none of them a card kept aside for reuse.
    const auto readsInOrder = [list] {
        QStringList names;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface *card = list->child(i);
            if (!card || card->object()->property("pooled").toBool()) return false;
            names.append(card->text(QAccessible::Name));
        }
        if (names.size() < 3) return false;
        const int first = names[0].mid(3).toInt();
        for (int i = 0; i < names.size(); ++i) {
            if (names[i] != u"메모 %1"_s.arg(first + i)) return false;
        }
        return true;
    };
    QTRY_VERIFY(readsInOrder());
}

// While a dialog is open nothing behind it is reachable; the delete question starts on "취소" and
// Enter presses the focused button.
void TestHomeView::dialogsHideTheHomeScreenAndStartOnASafeButton() {
    App a(exportNotesJson(threeNotes()));
    QVERIFY(a.ready());
    // The program starts with the keyboard in the search.
    QTRY_VERIFY(a.find(u"search-notes"_s)->hasActiveFocus());
    QAccessibleInterface *window = accessibleOf(a.window);
    QVERIFY(reaches(window, QAccessible::EditableText, u"메모 검색"_s));
    QTest::keyClick(a.window, Qt::Key_Down);
    QTRY_VERIFY(a.find(u"note-b"_s)->hasActiveFocus());
    QTest::keyClick(a.window, Qt::Key_Delete);
    QTRY_VERIFY(a.shown(u"confirm-delete"_s));
    QVERIFY(!reaches(window, QAccessible::EditableText, u"메모 검색"_s));
    QCOMPARE(window->childCount(), 1);
    QVERIFY(window->child(0));
    QVERIFY(window->child(0)->state().modal);
    QTRY_VERIFY(a.window->activeFocusItem() &&
                a.window->activeFocusItem()->property("text").toString() == u"취소"_s);
    QTest::keyClick(a.window, Qt::Key_Return);
    QTRY_VERIFY(!a.find(u"confirm-delete"_s));
    QCOMPARE(a.state()->totalCount(), 3);
    QVERIFY(reaches(window, QAccessible::EditableText, u"메모 검색"_s));
    a.find(u"note-b"_s)->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(a.window, Qt::Key_Delete);
    QTRY_VERIFY(a.shown(u"confirm-delete"_s));
    QTRY_VERIFY(a.window->activeFocusItem() &&
                a.window->activeFocusItem()->property("text").toString() == u"취소"_s);
    QTest::keyClick(a.window, Qt::Key_Tab);
    QTRY_VERIFY(a.find(u"confirm-delete"_s)->hasActiveFocus());
    QTest::keyClick(a.window, Qt::Key_Enter);
    QTRY_COMPARE(a.state()->totalCount(), 2);
}

void TestHomeView::failedSaveIsSaidAndFocusesTheField_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("storeFails");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("said");
    // A field's own message is its description, which a screen reader says as the field takes the
    // focus: announced as well, it would be heard twice. Nothing is announced then.
    QTest::newRow("no title") << QString() << QString() << false << u"note-title"_s
                              << u"제목을 입력하십시오."_s << QString();
    QTest::newRow("a link that is not http") << u"제목"_s << u"ftp://x"_s << false << u"note-url"_s
                                             << u"http/https 주소를 확인하십시오."_s << QString();
    QTest::newRow("both: the first field in error")
        << u"  "_s << u"ftp://x"_s << false << u"note-title"_s << u"제목을 입력하십시오."_s << QString();
    QTest::newRow("a write that fails") << u"제목"_s << QString() << true << u"note-title"_s << QString()
                                        << u"저장하지 못했습니다. 입력 내용을 유지했습니다."_s;
}

// A save that fails is said aloud, and the focus goes to the first field in error, whose message is
// its description.
void TestHomeView::failedSaveIsSaidAndFocusesTheField() {
    QFETCH(QString, title);
    QFETCH(QString, url);
    QFETCH(bool, storeFails);
    QFETCH(QString, focused);
    QFETCH(QString, description);
    QFETCH(QString, said);
    uitest::SpokenNews news;
    QVERIFY(news.listening());
    App a(exportNotesJson(threeNotes()));
    QVERIFY(a.ready());
    // The program starts with the keyboard in the search.
    QTRY_VERIFY(a.find(u"search-notes"_s)->hasActiveFocus());
    if (storeFails) a.store->failSaves(FakeNoteStore::Failure::Storage);
    QTest::keyClick(a.window, Qt::Key_N, Qt::ControlModifier);
    QTRY_VERIFY(a.find(u"note-title"_s) && a.find(u"note-title"_s)->hasActiveFocus());
    a.type(title);
    a.find(u"note-url"_s)->forceActiveFocus(Qt::TabFocusReason);
    a.type(url);
    QQuickItem *save = a.find(u"save-note"_s);
    save->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(a.window, Qt::Key_Return);
    QTRY_VERIFY(a.find(focused)->hasActiveFocus());
    QCOMPARE(accessibleOf(a.find(focused))->text(QAccessible::Description), description);
    if (said.isEmpty()) {
        // Given the time an announcement takes to come, none does.
        QTest::qWait(500);
        QVERIFY2(news.said().isEmpty(), qPrintable(news.said().join(u" | ")));
        return;
    }
    // Once: a failed write is also told by the snack bar, in words of its own.
    QTRY_VERIFY2(news.count(said) == 1, qPrintable(news.said().join(u" | ")));
}

void TestHomeView::menuOpenedFromTheKeyboardStartsOnItsFirstItem() {
    App a(exportNotesJson(threeNotes()));
    QVERIFY(a.ready());
    // The program starts with the keyboard in the search.
    QTRY_VERIFY(a.find(u"search-notes"_s)->hasActiveFocus());
    a.find(u"app-menu"_s)->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(a.window, Qt::Key_Space);
    QTRY_VERIFY(a.shown(u"menu-import"_s));
    QTRY_VERIFY(a.find(u"menu-import"_s)->hasActiveFocus());
    QAccessibleInterface *menu = accessibleOf(a.window)->child(0);
    QVERIFY(menu);
    QCOMPARE(menu->role(), QAccessible::PopupMenu);
    QCOMPARE(menu->text(QAccessible::Name), u"메뉴"_s);
    QTest::keyClick(a.window, Qt::Key_Down);
    QTRY_VERIFY(a.find(u"menu-export"_s)->hasActiveFocus());
    QTest::keyClick(a.window, Qt::Key_Escape);
    QTRY_VERIFY(!a.shown(u"menu-import"_s));
}

// Messages belong to the home screen: a message shown while a dialog is open lies beneath it.
void TestHomeView::snackBarLiesBeneathDialogs() {
    App a(exportNotesJson(threeNotes()));
    QVERIFY(a.ready());
    a.state()->menuSelected(ui::NotesHomeState::ExportNotes);
    a.click(u"copy-export"_s);
    QTRY_VERIFY(!a.snackBar().isEmpty());
    QQuickItem *snack = uitest::QmlHarness::popupItemOf(a.find(u"snack-bar"_s));
    QQuickItem *dialog = uitest::QmlHarness::popupItemOf(a.find(u"copy-export"_s));
    QVERIFY(snack && dialog);
    QVERIFY2(snack->z() < dialog->z(), qPrintable(u"%1 %2"_s.arg(snack->z()).arg(dialog->z())));
}

// The last card reached with the arrow keys is lifted above the floating button.
void TestHomeView::lastCardClearsTheFloatingButton() {
    App a(exportNotesJson(numberedNotes(12)));
    QVERIFY(a.ready());
    a.window->resize(360, 480);
    QTRY_VERIFY(a.find(u"search-notes"_s)->hasActiveFocus());
    QTest::keyClick(a.window, Qt::Key_Down);
    for (int i = 1; i < 12; ++i)
        QTest::keyClick(a.window, Qt::Key_Down);
    QTRY_VERIFY(a.find(u"note-n11"_s) && a.find(u"note-n11"_s)->hasActiveFocus());
    QQuickItem *card = a.find(u"note-n11"_s);
    QQuickItem *fab = a.find(u"new-note"_s);
    QTRY_VERIFY(card->mapToScene(QPointF(0, card->height())).y() <= fab->mapToScene(QPointF(0, 0)).y());
}

void TestHomeView::openersNameTheDialogsTheyOpen_data() {
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("inside");
    QTest::addColumn<QString>("title");
    QTest::newRow("import from the menu") << u"menu-import"_s << u"import-json"_s << u"JSON 가져오기"_s;
    QTest::newRow("export from the menu") << u"menu-export"_s << u"copy-export"_s << u"JSON 내보내기"_s;
    QTest::newRow("floating button") << u"new-note"_s << u"note-title"_s << u"새 메모"_s;
}

// What opens a dialog and the dialog's title say the same words.
void TestHomeView::openersNameTheDialogsTheyOpen() {
    QFETCH(QString, opener);
    QFETCH(QString, inside);
    QFETCH(QString, title);
    App a(exportNotesJson(threeNotes()));
    QVERIFY(a.ready());
    if (opener.startsWith(u"menu-")) {
        a.click(u"app-menu"_s);
        QTRY_VERIFY(a.shown(opener));
    }
    QTRY_VERIFY(a.find(opener));
    const QString openerText = a.find(opener)->property("text").toString();
    a.click(opener);
    QTRY_VERIFY(a.shown(inside));
    const QQuickItem *popupItem = uitest::QmlHarness::popupItemOf(a.find(inside));
    QVERIFY(popupItem && popupItem->parent());
    QCOMPARE(popupItem->parent()->property("title").toString(), openerText);
    QCOMPARE(openerText, title);
}

void TestHomeView::clickWhileADialogOpensKeepsTheFocus_data() {
    QTest::addColumn<int>("menuItem"); // the menu item that opens the dialog, or -1 for a new note
    QTest::addColumn<QString>("clicked");
    QTest::newRow("new note, the body") << -1 << u"note-body"_s;
    QTest::newRow("new note, the link") << -1 << u"note-url"_s;
    QTest::newRow("import, the field") << int(ui::NotesHomeState::ImportNotes) << u"import-json"_s;
}

// A click into a dialog that is still opening puts the focus where the user clicked; the first
// focus the dialog gives once it has opened does not take it away.
void TestHomeView::clickWhileADialogOpensKeepsTheFocus() {
    QFETCH(int, menuItem);
    QFETCH(QString, clicked);
    App a(exportNotesJson(threeNotes()));
    QVERIFY(a.ready());
    if (menuItem < 0)
        a.state()->newNote();
    else
        a.state()->menuSelected(ui::NotesHomeState::MenuItem(menuItem));
    QTRY_VERIFY(a.shown(clicked));
    QQuickItem *item = a.find(clicked);
    const QQuickItem *popupItem = uitest::QmlHarness::popupItemOf(item);
    QVERIFY(popupItem && popupItem->parent());
    const QObject *dialog = popupItem->parent();
    QVERIFY2(!dialog->property("opened").toBool(), "the click must come while the dialog opens");
    QTest::mouseClick(a.window, Qt::LeftButton, Qt::NoModifier,
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    QTRY_VERIFY(dialog->property("opened").toBool());
    QVERIFY(item->hasActiveFocus());
    QTest::qWait(50);
    QVERIFY(item->hasActiveFocus());
}

QTEST_MAIN(TestHomeView)
#include "tst_home_view.moc"
