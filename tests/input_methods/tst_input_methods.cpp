// Hangul typed through a real input method (IBus or fcitx5, started by
// tools/desktop-session.sh) into every field of the running app, with real key and mouse events
// of the session's display server (X11 or Wayland, desktop_input.h). Each row types one composition and ends
// it in one way, then checks what every field holds: each composed syllable must end up exactly once, where
// it was typed.

#include "desktop_input.h"
#include "fake_note_store.h"
#include "note_fixtures.h"
#include "notes/notes.h"
#include "qml_harness.h"
#include "recording_clipboard.h"
#include "ui/app/notes_app.h"
#include "ui/home/notes_home.h"
#include "ui/home/notes_home_state.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRasterWindow>
#include <QTest>

using namespace Qt::StringLiterals;

using fixtures::makeNote;
using testsupport::FakeNoteStore;

namespace {

const QString longTitle = QString(u'a').repeated(199);

// Remembers the last text a field held, so that a field that goes away with its dialog can still
// be checked.
class TextRecorder : public QObject {
    Q_OBJECT

public:
    void watch(QQuickItem *field) {
        last = field->property("text").toString();
        connect(field, SIGNAL(textChanged()), this, SLOT(record()));
    }
    QString last;

private slots:
    void record() { last = sender()->property("text").toString(); }
};

} // namespace

class TestInputMethods : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    // First: the IBus Hangul engine is left in Latin mode by the last row of composition().
    void mouseSelectionWhileComposing();
    void middleClickPastesThePrimarySelection();
    void draggingTheScrollBarScrollsTheLongText();
    void composition_data();
    void composition();

private:
    QQuickItem *find(const QString &identifier) const {
        return uitest::QmlHarness::findIn(_window, identifier);
    }
    QString textOf(const QString &identifier) const {
        const QQuickItem *item = find(identifier);
        return item ? item->property("text").toString() : u"<none>"_s;
    }
    bool clickOn(const QString &identifier);
    // Where position `position` of a text item is in the window, halfway down its line.
    QPoint windowPointOf(QQuickItem *text, int position) const;
    bool focusField(const QString &field);
    static bool openingEnded(QQuickItem *item);
    bool loseWindowFocus();
    ui::NotesHomeState *state() const { return _app->home()->state(); }

    std::shared_ptr<FakeNoteStore> _store = std::make_shared<FakeNoteStore>();
    std::unique_ptr<ui::NotesApp> _app;
    QPointer<QQuickWindow> _window;
    std::unique_ptr<DesktopInput> _input;
};

void TestInputMethods::initTestCase() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("QT_IM_MODULE"), "run through tools/desktop-session.sh");
    _store->setDocument(notes::exportNotesJson(
        {makeNote(u"spelling"_s, u"한글 맞춤법"_s, 20), makeNote(u"long"_s, longTitle, 10)}));
    _app = ui::NotesApp::start(_store, std::make_shared<testsupport::RecordingClipboard>());
    _window = _app->window();
    QVERIFY(_window);
    _input = std::make_unique<DesktopInput>(*_window);
    _window->setPosition(0, 0);
    QVERIFY(QTest::qWaitForWindowExposed(_window));
    _window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(_window));
    QTRY_VERIFY(!state()->loading());
    QTRY_VERIFY(find(u"note-spelling"_s));
}

// Back to the home screen with an empty search, whatever the row left open.
void TestInputMethods::cleanup() {
    const QQuickItem *menuItem = find(u"menu-import"_s);
    if (menuItem && menuItem->isVisible()) _input->key(u"Escape"_s);
    for (const QString &cancel : {u"cancel-note"_s, u"cancel-import"_s}) {
        if (QQuickItem *button = find(cancel)) QMetaObject::invokeMethod(button, "clicked");
    }
    QTRY_VERIFY(!find(u"note-title"_s) && !find(u"import-json"_s));
    QTRY_VERIFY(!menuItem || !menuItem->isVisible());
    QTRY_VERIFY(!state()->saving());
    state()->setQuery(QString());
    _window->requestActivate();
    QTRY_VERIFY(_window->isActive());
}

void TestInputMethods::cleanupTestCase() {
    _app.reset();
}

bool TestInputMethods::clickOn(const QString &identifier) {
    QQuickItem *item = nullptr;
    if (!QTest::qWaitFor([&] { return (item = find(identifier)) && item->isVisible(); })) return false;
    // Let a dialog finish its opening transition before it is clicked.
    QTest::qWait(250);
    return _input->click(item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

// Opens the place where a field lives and gives it the focus.
bool TestInputMethods::focusField(const QString &field) {
    if (field == u"note-title" && !find(field)) state()->newNote();
    if ((field == u"note-body" || field == u"note-url") && !find(field)) state()->newNote();
    if (field == u"import-json") state()->menuSelected(ui::NotesHomeState::ImportNotes);
    if (!QTest::qWaitFor([&] { return find(field) && find(field)->isVisible(); })) return false;
    QTest::qWait(250);
    if (!clickOn(field) || !QTest::qWaitFor([&] { return find(field) && find(field)->hasActiveFocus(); }))
        return false;
    return openingEnded(find(field));
}

// Places on the screen are final once the opening transition of the dialog around the item (if it
// is in one) has ended.
bool TestInputMethods::openingEnded(QQuickItem *item) {
    const QQuickItem *popupItem = uitest::QmlHarness::popupItemOf(item);
    return !popupItem || QTest::qWaitFor([&] { return popupItem->parent()->property("opened").toBool(); });
}

// Another window takes the focus, then the app's window gets it back.
bool TestInputMethods::loseWindowFocus() {
    // One that draws: a Wayland compositor shows a window only once it has content.
    QRasterWindow other;
    other.setGeometry(900, 600, 100, 100);
    other.show();
    if (!QTest::qWaitForWindowExposed(&other)) return false;
    other.requestActivate();
    if (!QTest::qWaitFor([&] { return !_window->isActive(); })) return false;
    QTest::qWait(200);
    other.close();
    _window->requestActivate();
    return QTest::qWaitFor([&] { return _window->isActive(); });
}

void TestInputMethods::composition_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("start"); // how the field is opened: "new", or the note edited
    QTest::addColumn<QString>("keys");  // two-set keys typed, e.g. "gksrmf" for 한글
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("expected"); // what the field holds afterwards
    QTest::addColumn<QString>("other");    // another field and what it must hold: "id=text"

    QTest::newRow("search, Tab") << u"search-notes"_s << u"new"_s << u"gksrmf"_s << u"Tab"_s << u"한글"_s
                                 << QString();
    QTest::newRow("search, Enter") << u"search-notes"_s << u"new"_s << u"gksrmf"_s << u"Return"_s << u"한글"_s
                                   << QString();
    QTest::newRow("search, click on a card")
        << u"search-notes"_s << u"new"_s << u"gksrmf"_s << u"click:note-spelling"_s << u"한글"_s
        << u"note-title=한글 맞춤법"_s;
    QTest::newRow("search, click on the menu")
        << u"search-notes"_s << u"new"_s << u"gksrmf"_s << u"click:app-menu"_s << u"한글"_s << QString();
    QTest::newRow("search, window loses the focus")
        << u"search-notes"_s << u"new"_s << u"dkssud"_s << u"window"_s << u"안녕"_s << QString();
    QTest::newRow("title, click into the link")
        << u"note-title"_s << u"new"_s << u"gksrmf"_s << u"click:note-url"_s << u"한글"_s << u"note-url="_s;
    QTest::newRow("title, Tab") << u"note-title"_s << u"new"_s << u"dkssudgktpdy"_s << u"Tab"_s
                                << u"안녕하세요"_s << u"note-body="_s;
    QTest::newRow("title, save") << u"note-title"_s << u"new"_s << u"gksrmf"_s << u"click:save-note"_s
                                 << u"한글"_s << u"saved=한글"_s;
    QTest::newRow("title, past the limit")
        << u"note-title"_s << u"long"_s << u"gksrmf"_s << u"Tab"_s << longTitle + u"한"_s << u"note-body="_s;
    QTest::newRow("body, Backspace then Tab")
        << u"note-body"_s << u"new"_s << u"gksrmf"_s << u"BackSpace Tab"_s << u"한그"_s << u"note-url="_s;
    QTest::newRow("body, click into the title") << u"note-body"_s << u"new"_s << u"gksrmf"_s
                                                << u"click:note-title"_s << u"한글"_s << u"note-title="_s;
    QTest::newRow("body, window loses the focus")
        << u"note-body"_s << u"new"_s << u"gksrmf"_s << u"window"_s << u"한글"_s << QString();
    QTest::newRow("link, Enter") << u"note-url"_s << u"new"_s << u"gksrmf"_s << u"Return"_s << u"한글"_s
                                 << u"note-title="_s;
    QTest::newRow("link, cancel") << u"note-url"_s << u"new"_s << u"gksrmf"_s << u"click:cancel-note"_s
                                  << u"한글"_s << u"search-notes="_s;
    QTest::newRow("body, Back closes the dialog")
        << u"note-body"_s << u"new"_s << u"gksrmf"_s << u"XF86Back"_s << u"한글"_s << u"search-notes="_s;
    QTest::newRow("import, the import button")
        << u"import-json"_s << u"new"_s << u"gksrmf"_s << u"click:confirm-import"_s << u"한글"_s << QString();
    QTest::newRow("import, Tab") << u"import-json"_s << u"new"_s << u"gksrmf"_s << u"Tab"_s << u"한글"_s
                                 << QString();
    // Three Backspaces take the composed syllable apart; the fourth reaches the field and takes
    // back the committed one.
    QTest::newRow("import, Backspace over a committed syllable")
        << u"import-json"_s << u"new"_s << u"gksrmf"_s << u"BackSpace BackSpace BackSpace BackSpace Tab"_s
        << QString() << QString();
    // Last: the IBus Hangul engine switches to Latin letters on Escape.
    QTest::newRow("link, Escape") << u"note-url"_s << u"new"_s << u"gksrmf"_s << u"Escape"_s << u"한글"_s
                                  << u"note-title="_s;
}

void TestInputMethods::composition() {
    QFETCH(QString, field);
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QString, ending);
    QFETCH(QString, expected);
    QFETCH(QString, other);

    if (start != u"new") state()->editNote(start);
    QVERIFY(focusField(field));
    if (start != u"new") QVERIFY(_input->key(u"End"_s));
    QQuickItem *input = find(field);
    TextRecorder recorder;
    recorder.watch(input);
    const QString before = recorder.last;
    const int savesBefore = _store->saves();

    QVERIFY(_input->type(keys));
    // The last syllable is still being composed when the ending comes.
    QTRY_VERIFY2(
        !input->property("preeditText").toString().isEmpty(),
        qPrintable(u"no composition under way; the field holds "_s + input->property("text").toString()));

    // The list follows what the search field shows, the syllable being composed included.
    if (field == u"search-notes") QTRY_COMPARE(state()->query(), expected);

    if (ending.startsWith(u"click:")) {
        QVERIFY(clickOn(ending.mid(6)));
    } else if (ending == u"window") {
        QVERIFY(loseWindowFocus());
    } else {
        for (const QString &key : ending.split(u' '))
            QVERIFY(_input->key(key));
    }
    // Whatever the input method sends late arrives within this time.
    QTest::qWait(400);

    QCOMPARE(recorder.last, before + expected.mid(before.size()));
    if (find(field)) QVERIFY(find(field)->property("preeditText").toString().isEmpty());
    if (field == u"search-notes") QCOMPARE(state()->query(), expected);
    if (other.startsWith(u"saved=")) {
        QTRY_COMPARE(_store->saves(), savesBefore + 1);
        QTRY_VERIFY(!state()->saving());
        const auto saved = std::find_if(state()->notes().begin(), state()->notes().end(),
                                        [&](const notes::Note &n) { return n.title() == other.mid(6); });
        QVERIFY2(saved != state()->notes().end(), "the saved note has the composed syllable");
    } else if (!other.isEmpty()) {
        const QString id = other.section(u'=', 0, 0);
        QTRY_VERIFY(find(id));
        QCOMPARE(textOf(id), other.section(u'=', 1));
    }
    if (!other.startsWith(u"saved=")) QCOMPARE(_store->saves(), savesBefore);
}

QPoint TestInputMethods::windowPointOf(QQuickItem *text, int position) const {
    QRectF r;
    QMetaObject::invokeMethod(text, "positionToRectangle", Q_RETURN_ARG(QRectF, r), Q_ARG(int, position));
    return text->mapToScene(QPointF(r.x() + 1, r.center().y())).toPoint();
}

// A syllable being composed when the user selects text with the mouse is committed where it was
// typed, before the selection is made; the input method's flush on Ctrl then has nothing left to
// put over the selection, and Ctrl+C copies what was selected.
void TestInputMethods::mouseSelectionWhileComposing() {
    QVERIFY(focusField(u"import-json"_s));
    QQuickItem *field = find(u"import-json"_s);
    const QString before = u"alpha beta gamma\n"_s;
    field->setProperty("text", before);
    QVERIFY(_input->key(u"ctrl+End"_s));
    QTRY_COMPARE(field->property("cursorPosition").toInt(), int(before.size()));
    QVERIFY(_input->type(u"dkssud"_s));
    QTRY_VERIFY(!field->property("preeditText").toString().isEmpty());

    QVERIFY(_input->drag(windowPointOf(field, 0), windowPointOf(field, 10)));
    QVERIFY(_input->key(u"ctrl+c"_s));
    QTest::qWait(400);

    QCOMPARE(field->property("text").toString(), before + u"안녕"_s);
    QCOMPARE(field->property("preeditText").toString(), QString());
    QCOMPARE(field->property("selectedText").toString(), u"alpha beta"_s);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), u"alpha beta"_s);
}

// Text selected with the mouse in the export dialog goes into the import field with a middle
// click, as everywhere on an X desktop and under Wayland compositors that offer a primary selection.
void TestInputMethods::middleClickPastesThePrimarySelection() {
    if (!QGuiApplication::clipboard()->supportsSelection()) QSKIP("no primary selection on this desktop");
    state()->menuSelected(ui::NotesHomeState::ExportNotes);
    QTRY_VERIFY(find(u"export-json"_s) && find(u"export-json"_s)->isVisible());
    QQuickItem *exported = find(u"export-json"_s);
    QVERIFY(openingEnded(exported));
    QVERIFY(_input->drag(windowPointOf(exported, 2), windowPointOf(exported, 30)));
    const QString selected = exported->property("selectedText").toString();
    QVERIFY(selected.size() >= 20);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection), selected);
    QVERIFY(_input->key(u"Escape"_s));
    QTRY_VERIFY(!find(u"export-json"_s));

    state()->menuSelected(ui::NotesHomeState::ImportNotes);
    QTRY_VERIFY(find(u"import-json"_s) && find(u"import-json"_s)->isVisible());
    QQuickItem *field = find(u"import-json"_s);
    QVERIFY(openingEnded(field));
    QVERIFY(_input->click(field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint(), 2));
    QTRY_COMPARE(field->property("text").toString(), selected);
}

// The long text's scroll bar follows a drag of its handle with the real pointer: under Wayland Qt
// 6.4 reports the mouse as a touchpad, which pointer handlers treat apart.
void TestInputMethods::draggingTheScrollBarScrollsTheLongText() {
    QVERIFY(focusField(u"import-json"_s));
    QQuickItem *field = find(u"import-json"_s);
    QString text;
    for (int line = 0; line < 400; ++line)
        text += u"%1번째 줄 {\"id\":\"n%1\"}\n"_s.arg(line);
    field->setProperty("text", text);
    QQuickItem *bar = nullptr;
    const QList<QQuickItem *> around = field->parentItem()->childItems();
    for (QQuickItem *item : around) {
        if (QByteArray(item->metaObject()->className()).contains("ScrollBar")) bar = item;
    }
    QVERIFY(bar);
    QTRY_VERIFY(bar->isVisible() && bar->property("size").toReal() < 0.5);
    QCOMPARE(field->property("contentY").toReal(), 0.0);
    const qreal handle = bar->property("size").toReal() * bar->height();
    const QPoint from = bar->mapToScene(QPointF(bar->width() / 2, handle / 2)).toPoint();
    QVERIFY(_input->drag(from, from + QPoint(0, int(bar->height() / 2))));
    QTRY_VERIFY(field->property("contentY").toReal() > field->property("contentHeight").toReal() / 4);
}

QTEST_MAIN(TestInputMethods)
#include "tst_input_methods.moc"
