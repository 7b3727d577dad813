/*
 * Drives the shared QML controls in a real window with mouse, keyboard and clipboard, and checks
 * what the user would see or hear. The data-driven tests run the same steps over several kinds of
 * text item or button, with the expected outcome in the row. Two small fixtures put a text item or
 * a button on screen, each with its own harness, so every row starts with a fresh engine and
 * window. The system clipboard is the one thing rows share, so the tests that depend on its
 * content set it first. Menus and messages open and close over time, so the checks on them mostly
 * poll instead of looking once.
 */
#include "qml_harness.h"

#include <QAccessible>
#include <QClipboard>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

using uitest::QmlHarness;

namespace {

// A text item of each kind the context menu serves, on screen, holding `text`.
struct TextOnScreen {
    // The read-only kind is built from inline QML because it is a plain TextEdit with the menu
    // attached; any other kind is taken as the name of a type in the app's module. If creation
    // fails, `input` stays null, so tests check it before use.
    explicit TextOnScreen(const QString &kind, const QString &text) {
        if (kind == u"read-only text") {
            QQmlComponent component(&harness.engine());
            component.setData(R"(
import QtQuick
import Quillmere
TextEdit {
    id: text
    objectName: "text"
    width: 400
    readOnly: true
    selectByMouse: true
    TextContextMenu { target: text }
}
)",
                              QUrl());
            // create() leaves ownership with the caller, hence the unique_ptr; the views made by
            // the harness belong to the harness.
            owned.reset(qobject_cast<QQuickItem *>(component.create()));
            if (!owned) {
                qCritical().noquote() << component.errorString();
                return;
            }
            owned->setProperty("text", text);
            placeInContent(owned.get());
            // Found by identifier like the harness's own views.
            owned->setParent(owned->parentItem());
            input = owned.get();
        } else {
            placeInContent(qobject_cast<QQuickItem *>(
                harness.create(kind, {{u"identifier"_s, u"text"_s}, {u"width"_s, 400}, {u"text"_s, text}})));
            // Looked up by identifier instead of taking the created object, so it also works when
            // the text item sits inside the type's root item.
            input = harness.find(u"text"_s);
        }
    }

    // Inside the window's content, where the app's views are: a menu that closes gives the keyboard
    // focus back to that content.
    void placeInContent(QQuickItem *item) const {
        // The contentItem property of an ApplicationWindow is its content area, whereas
        // QQuickWindow::contentItem() in C++ returns the root item of the whole scene. Reading it
        // as a property gets the former.
        if (item) item->setParentItem(harness.window()->property("contentItem").value<QQuickItem *>());
    }

    [[nodiscard]] QQuickItem *item(const char *identifier) const {
        return harness.find(QString::fromLatin1(identifier));
    }
    // The end is exclusive: 0 to 5 in "hello world" selects "hello". The call goes by name because
    // the kinds have no common C++ text class to call it on.
    void select(int start, int end) const {
        QMetaObject::invokeMethod(input, "select", Q_ARG(int, start), Q_ARG(int, end));
    }
    // Right-clicks the text and waits until the menu stands in its place.
    [[nodiscard]] bool openMenu() {
        harness.click(input, Qt::RightButton);
        // The menu is a popup and not an item, so it is searched for as a QObject. "opened" turns
        // true only when the popup has finished opening, so its items are in place for the next
        // click or key. No menu, or none open within 2 s, gives false.
        const auto *menu = harness.window()->findChild<QObject *>(u"text-menu"_s);
        return menu && QTest::qWaitFor([menu] { return menu->property("opened").toBool(); }, 2000);
    }
    [[nodiscard]] QString text() const { return input->property("text").toString(); }
    [[nodiscard]] QString selectedText() const { return input->property("selectedText").toString(); }

    // Must stay above `owned`: members are destroyed in reverse order, so the item goes before the
    // window and engine it lives in.
    QmlHarness harness;
    std::unique_ptr<QQuickItem> owned;
    QQuickItem *input = nullptr;
};

// Puts one button with a glyph and the label "삭제" on screen. The harness owns the button, and the
// pointer is null if creation failed.
struct ButtonOnScreen {
    explicit ButtonOnScreen(const QString &type) {
        // The icon button's label is its tooltip; the floating button shows its label.
        const QString label = type == u"IconButton" ? u"toolTip"_s : u"text"_s;
        button =
            qobject_cast<QQuickItem *>(harness.create(type, {{u"glyph"_s, u"\ue872"_s}, {label, u"삭제"_s}}));
    }
    QmlHarness harness;
    QQuickItem *button = nullptr;
};

} // namespace

// The shared building blocks as a user meets them: icons that exist in the bundled font, the
// snack bar's replace-and-expire rule, the text context menu and keyboard activation.
class ComponentsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and each data row, so a QML warning anywhere in the row fails it, even
    // when the visible result is right.
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    void iconFontHasEveryIcon();
    void snackBarReplacesAndExpires();
    void snackBarIsAnAlert();
    void contextMenuItems_data();
    void contextMenuItems();
    void contextMenuActions_data();
    void contextMenuActions();
    void contextMenuEscapeKeepsText();
    void leftButtonStillSelects_data();
    void leftButtonStillSelects();
    void clicksFromAWaylandPointer_data();
    void clicksFromAWaylandPointer();
    void buttonsActivateFromKeyboard_data();
    void buttonsActivateFromKeyboard();
    void iconButtonNamesItsAction();
};

// Goes through the icon properties by reflection, so a newly added icon is checked without a
// change here. Each one must be a single character that the icon font itself can draw.
void ComponentsTest::iconFontHasEveryIcon() {
    QmlHarness harness;
    QQmlComponent component(&harness.engine());
    // A plain QtObject carries the Icons object out to C++ through a property, where its
    // meta-object can be read.
    component.setData("import QtQml\nimport Quillmere\nQtObject { readonly property QtObject icons: Icons }",
                      QUrl());
    std::unique_ptr<QObject> holder(component.create());
    QVERIFY2(holder, qPrintable(component.errorString()));
    const auto *icons = holder->property("icons").value<QObject *>();
    QVERIFY(icons);

    const QString family = icons->property("family").toString();
    QFont font(family);
    font.setPixelSize(24);
    // QFont accepts any family name and silently falls back to another font. QFontInfo reports the
    // font really in use, so a family that was not loaded shows up here.
    QCOMPARE(QFontInfo(font).family(), family);
    const QFontMetrics metrics(font);
    const QRawFont raw = QRawFont::fromFont(font);
    QCOMPARE(raw.familyName(), family);

    const QMetaObject *meta = icons->metaObject();
    int checked = 0;
    // Starting at propertyOffset() skips inherited properties such as objectName, which hold no
    // glyph.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (qstrcmp(property.name(), "family") == 0) continue;
        const QString glyph = property.read(icons).toString();
        // One UTF-16 unit means the glyph can't be half of a surrogate pair, so the unit below is
        // the full code point.
        QVERIFY2(glyph.size() == 1, property.name());
        const char32_t codePoint = glyph.at(0).unicode();
        QVERIFY2(metrics.inFontUcs4(codePoint), property.name());
        // A raw font is one physical font without the fallback fonts a QFont can draw on, so a
        // glyph borrowed from another font does not count.
        QVERIFY2(raw.supportsCharacter(codePoint), property.name());
        ++checked;
    }
    // Without this the test would pass if the loop found no icon at all.
    QVERIFY(checked > 0);

    QFile licence(u":/assets/icons/LICENSE.txt"_s);
    QVERIFY(licence.open(QIODevice::ReadOnly));
    QVERIFY(licence.readAll().contains("Apache License"));
}

void ComponentsTest::snackBarReplacesAndExpires() {
    QmlHarness harness;
    QObject *host = harness.create(u"SnackBarHost"_s, {});
    QVERIFY(host);
    QCOMPARE(host->property("duration").toInt(), 4000);
    // The default of 4000 ms is checked first, then shortened so that the test does not have to
    // sit through it.
    host->setProperty("duration", 1000);

    QMetaObject::invokeMethod(host, "show", Q_ARG(QString, u"첫 번째"_s));
    QQuickItem *bar = harness.find(u"snack-bar"_s);
    QVERIFY(bar);
    QTRY_VERIFY(bar->isVisible());
    QCOMPARE(bar->property("text").toString(), u"첫 번째"_s);

    // The second message takes the first one's place and gets its own full time.
    QTest::qWait(600);
    QMetaObject::invokeMethod(host, "show", Q_ARG(QString, u"두 번째"_s));
    QCOMPARE(bar->property("text").toString(), u"두 번째"_s);
    // Still one bar: the second message reuses the item instead of stacking another on top.
    QCOMPARE(harness.window()->findChildren<QQuickItem *>(u"snack-bar"_s).size(), 1);
    // The first message would expire at 1000 ms. The second one came at about 600 ms and lasts
    // until about 1600 ms, so a bar still visible at about 1200 ms shows that the timer was
    // restarted.
    QTest::qWait(600);
    QVERIFY(bar->isVisible());
    QCOMPARE(host->property("message").toString(), u"두 번째"_s);

    // About 400 ms of the second message remain; the longer limit leaves room for a closing
    // transition and a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), 3000);
    QCOMPARE(host->property("message").toString(), QString());
}

void ComponentsTest::snackBarIsAnAlert() {
    QmlHarness harness;
    QObject *host = harness.create(u"SnackBarHost"_s, {});
    QVERIFY(host);
    harness.create(u"OutlinedTextField"_s, {{u"identifier"_s, u"field"_s}});
    QQuickItem *field = harness.find(u"field"_s);
    // The field takes the focus before the message shows, so that a bar taking it away would be
    // noticed at the end.
    field->forceActiveFocus();

    QMetaObject::invokeMethod(host, "show", Q_ARG(QString, u"메모를 삭제했습니다"_s));
    QQuickItem *bar = harness.find(u"snack-bar"_s);
    QTRY_VERIFY(bar->isVisible());
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(bar);
    QVERIFY(accessible);
    // The alert role lets a screen reader speak the message although the focus stays elsewhere.
    QCOMPARE(accessible->role(), QAccessible::AlertMessage);
    QCOMPARE(accessible->text(QAccessible::Name), u"메모를 삭제했습니다"_s);
    // A message never interrupts typing.
    QVERIFY(field->hasActiveFocus());
}

namespace {
// One menu item's state: hidden, shown but disabled, or enabled.
enum class Shown { Hidden, Disabled, Enabled };
} // namespace

// Cut and copy depend on the selection, paste on the clipboard, and read-only kinds hide cut and
// paste altogether. States travel as int, so a failure shows numbers: 0 is hidden, 1 disabled and
// 2 enabled.
void ComponentsTest::contextMenuItems_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("selection");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<int>("cut");
    QTest::addColumn<int>("copy");
    QTest::addColumn<int>("paste");
    const auto hidden = int(Shown::Hidden);
    const auto off = int(Shown::Disabled);
    const auto on = int(Shown::Enabled);
    QTest::newRow("field, no selection, text on the clipboard")
        << u"OutlinedTextField"_s << false << u"x"_s << off << off << on;
    QTest::newRow("field, selection, empty clipboard")
        << u"OutlinedTextField"_s << true << QString() << on << on << off;
    QTest::newRow("text area, selection, text on the clipboard")
        << u"OutlinedTextArea"_s << true << u"x"_s << on << on << on;
    QTest::newRow("read-only text, selection")
        << u"read-only text"_s << true << u"x"_s << hidden << on << hidden;
    QTest::newRow("read-only text, no selection")
        << u"read-only text"_s << false << u"x"_s << hidden << off << hidden;
    QTest::newRow("document field, selection, text on the clipboard")
        << u"DocumentField"_s << true << u"x"_s << on << on << on;
    QTest::newRow("document field, no selection, empty clipboard")
        << u"DocumentField"_s << false << QString() << off << off << off;
    QTest::newRow("document text, selection")
        << u"DocumentText"_s << true << u"x"_s << hidden << on << hidden;
    QTest::newRow("document text, no selection")
        << u"DocumentText"_s << false << u"x"_s << hidden << off << hidden;
}

void ComponentsTest::contextMenuItems() {
    QFETCH(QString, kind);
    QFETCH(bool, selection);
    QFETCH(QString, clipboard);
    QFETCH(int, cut);
    QFETCH(int, copy);
    QFETCH(int, paste);
    // The clipboard outlives a row, so an empty one has to be cleared explicitly or the text of
    // the row before would still enable paste.
    if (clipboard.isEmpty())
        QGuiApplication::clipboard()->clear();
    else
        QGuiApplication::clipboard()->setText(clipboard);
    TextOnScreen screen(kind, u"hello world"_s);
    QVERIFY(screen.input);
    screen.input->forceActiveFocus();
    if (selection) screen.select(0, 5);
    QVERIFY(screen.openMenu());

    const auto state = [&](const char *identifier) {
        const QQuickItem *item = screen.item(identifier);
        // An item counts as hidden when it is invisible or when it is collapsed to no height. It
        // still has to exist under its identifier in both cases, since it is read without a null
        // check.
        if (!item->isVisible() || item->height() == 0) return int(Shown::Hidden);
        return int(item->isEnabled() ? Shown::Enabled : Shown::Disabled);
    };
    QCOMPARE(state("text-cut"), cut);
    QCOMPARE(state("text-copy"), copy);
    QCOMPARE(state("text-paste"), paste);
    // Select all has no column because it is enabled in every row, with or without a selection and
    // also for read-only text.
    QCOMPARE(state("text-select-all"), int(Shown::Enabled));
    QCOMPARE(screen.item("text-copy")->property("text").toString(), u"Copy"_s);
    // Opening the menu leaves the selection as it was.
    QCOMPARE(screen.selectedText(), selection ? u"hello"_s : QString());
}

// The last three columns are the text, selection and clipboard expected afterwards. Cutting
// "hello" leaves " world", no selection and "hello" on the clipboard, while pasting puts "X" in
// its place and leaves "X" on the clipboard.
void ComponentsTest::contextMenuActions_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("item");
    // Down-arrow presses to reach the item from the keyboard, or -1 to click it.
    QTest::addColumn<int>("downPresses");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("clipboard");
    // Every row starts from "hello world" with "hello" selected and "X" on the clipboard.
    QTest::newRow("cut") << u"OutlinedTextField"_s << QByteArray("text-cut") << -1 << u" world"_s << QString()
                         << u"hello"_s;
    QTest::newRow("copy") << u"OutlinedTextField"_s << QByteArray("text-copy") << -1 << u"hello world"_s
                          << u"hello"_s << u"hello"_s;
    QTest::newRow("paste over the selection")
        << u"OutlinedTextArea"_s << QByteArray("text-paste") << -1 << u"X world"_s << QString() << u"X"_s;
    QTest::newRow("select all") << u"OutlinedTextField"_s << QByteArray("text-select-all") << -1
                                << u"hello world"_s << u"hello world"_s << u"X"_s;
    QTest::newRow("copy from read-only text") << u"read-only text"_s << QByteArray("text-copy") << -1
                                              << u"hello world"_s << u"hello"_s << u"hello"_s;
    // Cut is enabled here because there is a selection, so the first press lands on it and the
    // second on copy.
    QTest::newRow("copy from the keyboard") << u"OutlinedTextField"_s << QByteArray("text-copy") << 2
                                            << u"hello world"_s << u"hello"_s << u"hello"_s;
    // With cut and paste hidden, two presses reach select all, so hidden items must not take up a
    // press.
    QTest::newRow("read-only select all from the keyboard")
        << u"read-only text"_s << QByteArray("text-select-all") << 2 << u"hello world"_s << u"hello world"_s
        << u"X"_s;
    QTest::newRow("document field, cut")
        << u"DocumentField"_s << QByteArray("text-cut") << -1 << u" world"_s << QString() << u"hello"_s;
    QTest::newRow("document field, paste over the selection")
        << u"DocumentField"_s << QByteArray("text-paste") << -1 << u"X world"_s << QString() << u"X"_s;
    QTest::newRow("document field, copy from the keyboard")
        << u"DocumentField"_s << QByteArray("text-copy") << 2 << u"hello world"_s << u"hello"_s << u"hello"_s;
    QTest::newRow("document text, copy")
        << u"DocumentText"_s << QByteArray("text-copy") << -1 << u"hello world"_s << u"hello"_s << u"hello"_s;
    QTest::newRow("document text, select all from the keyboard")
        << u"DocumentText"_s << QByteArray("text-select-all") << 2 << u"hello world"_s << u"hello world"_s
        << u"X"_s;
}

void ComponentsTest::contextMenuActions() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, item);
    QFETCH(int, downPresses);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    QFETCH(QString, clipboard);
    // "X" differs from every part of the text, so a copy that did nothing can't be mistaken for
    // one that worked.
    QGuiApplication::clipboard()->setText(u"X"_s);
    TextOnScreen screen(kind, u"hello world"_s);
    QVERIFY(screen.input);
    screen.input->forceActiveFocus();
    screen.select(0, 5);
    QVERIFY(screen.openMenu());

    QQuickItem *menuItem = screen.item(item.constData());
    if (downPresses < 0) {
        screen.harness.click(menuItem);
    } else {
        for (int i = 0; i < downPresses; ++i)
            screen.harness.key(Qt::Key_Down);
        // Return goes to whatever has the focus, so it is sent only once the wanted item has it.
        QTRY_VERIFY(menuItem->hasActiveFocus());
        screen.harness.key(Qt::Key_Return);
    }

    // The item disappears with its menu, which may take a moment. Waiting for that also makes sure
    // the action has been triggered before its results are compared.
    QTRY_VERIFY(!menuItem->isVisible());
    QCOMPARE(screen.text(), text);
    QCOMPARE(screen.selectedText(), selected);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    // The text has the keyboard again.
    QTRY_VERIFY(screen.input->hasActiveFocus());
}

// Leaving the menu with Escape must change nothing: text, selection and clipboard stay as they
// were, and the field gets the keyboard back.
void ComponentsTest::contextMenuEscapeKeepsText() {
    QGuiApplication::clipboard()->setText(u"X"_s);
    TextOnScreen screen(u"OutlinedTextField"_s, u"hello world"_s);
    screen.input->forceActiveFocus();
    screen.select(0, 5);
    QVERIFY(screen.openMenu());
    screen.harness.key(Qt::Key_Escape);
    QTRY_VERIFY(!screen.item("text-copy")->isVisible());
    QCOMPARE(screen.text(), u"hello world"_s);
    QCOMPARE(screen.selectedText(), u"hello"_s);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"X"_s);
    QTRY_VERIFY(screen.input->hasActiveFocus());
}

void ComponentsTest::leftButtonStillSelects_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("field") << u"OutlinedTextField"_s;
    QTest::newRow("text area") << u"OutlinedTextArea"_s;
    QTest::newRow("read-only text") << u"read-only text"_s;
    QTest::newRow("document field") << u"DocumentField"_s;
    QTest::newRow("document text") << u"DocumentText"_s;
}

// A double click selects a word only if the press reaches the text item, so this shows that the
// menu's mouse handling does not swallow the left button.
void ComponentsTest::leftButtonStillSelects() {
    QFETCH(QString, kind);
    TextOnScreen screen(kind, u"hello world"_s);
    QVERIFY(screen.input);
    // Halfway down the first line: a multi-line field is taller than its one line of text, and a
    // point below the text is the text's end.
    QRectF first;
    // Gives the cursor rectangle in front of the first character, in the item's own coordinates;
    // its vertical centre is the middle of the first line.
    QMetaObject::invokeMethod(screen.input, "positionToRectangle", Q_RETURN_ARG(QRectF, first),
                              Q_ARG(int, 0));
    const QPointF inFirstWord(4, first.center().y());
    // The event is sent in window coordinates, so the point is mapped out of the item first. An x
    // of 4 falls in "hello", the word expected below.
    QTest::mouseDClick(screen.harness.window(), Qt::LeftButton, Qt::NoModifier,
                       screen.input->mapToScene(inFirstWord).toPoint());
    QCOMPARE(screen.selectedText(), u"hello"_s);
    QVERIFY(screen.input->hasActiveFocus());
}

void ComponentsTest::clicksFromAWaylandPointer_data() {
    // The same kinds of text item are used, so a kind added there is covered here too.
    leftButtonStillSelects_data();
}

// Qt 6.4's Wayland plugin gives every mouse event of a compositor that offers touchpad gestures
// (sway, GNOME, KDE) a device of type TouchPad with finger points, and pointer handlers check
// accepted buttons only for points that are not fingers: a handler meant for the right button
// took every left click there too, and a click into a field opened its menu.
void ComponentsTest::clicksFromAWaylandPointer() {
    QFETCH(QString, kind);
    TextOnScreen screen(kind, u"hello world"_s);
    QVERIFY(screen.input);
    QQuickWindow *window = screen.harness.window();
    // Halfway down the item may miss the line of text in a tall field. That does not matter here,
    // as only the menu and the focus are checked.
    const QPointF at(4, screen.input->height() / 2);
    const auto click = [&](Qt::MouseButton button) {
        screen.harness.clickFromWaylandPointer(screen.input, at, button);
    };
    const auto menuOpened = [window] {
        const auto *menu = window->findChild<QObject *>(u"text-menu"_s);
        // Reads "visible" and not "opened", so a menu that has only begun to open already counts.
        // A menu that can't be found counts as closed.
        return menu && menu->property("visible").toBool();
    };
    click(Qt::LeftButton);
    // There is no event to wait for when nothing should happen, so a short fixed pause gives an
    // unwanted menu time to appear.
    QTest::qWait(50);
    QVERIFY2(!menuOpened(), "a left click opened the text menu");
    // Shows that the left click did arrive; otherwise the check above would also pass for a click
    // that got lost.
    QVERIFY(screen.input->hasActiveFocus());
    click(Qt::RightButton);
    QTRY_VERIFY2(menuOpened(), "a right click did not open the text menu");
}

void ComponentsTest::buttonsActivateFromKeyboard_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("clicks");
    // Return and keypad Enter are separate key codes in Qt, so each has its own row. The disabled
    // rows expect 0 clicks.
    for (const QString &type : {u"IconButton"_s, u"ExtendedFab"_s}) {
        const QByteArray name = type.toLatin1();
        QTest::newRow((name + ", Space").constData()) << type << int(Qt::Key_Space) << true << 1;
        QTest::newRow((name + ", Return").constData()) << type << int(Qt::Key_Return) << true << 1;
        QTest::newRow((name + ", keypad Enter").constData()) << type << int(Qt::Key_Enter) << true << 1;
        QTest::newRow((name + ", disabled, Space").constData()) << type << int(Qt::Key_Space) << false << 0;
        QTest::newRow((name + ", disabled, Return").constData()) << type << int(Qt::Key_Return) << false << 0;
    }
}

void ComponentsTest::buttonsActivateFromKeyboard() {
    QFETCH(QString, type);
    QFETCH(int, key);
    QFETCH(bool, enabled);
    QFETCH(int, clicks);
    ButtonOnScreen screen(type);
    QVERIFY(screen.button);
    // The string form of the signal is needed because the button is held as a QQuickItem, which
    // has no clicked() in C++.
    QSignalSpy clicked(screen.button, SIGNAL(clicked()));
    screen.button->forceActiveFocus(Qt::TabFocusReason);
    QVERIFY(screen.button->hasActiveFocus());
    // Disabled only after the focus check, since a disabled item does not get active focus and
    // that check would fail.
    screen.button->setEnabled(enabled);
    screen.harness.key(Qt::Key(key));
    QCOMPARE(clicked.count(), clicks);
}

void ComponentsTest::iconButtonNamesItsAction() {
    ButtonOnScreen screen(u"IconButton"_s);
    QVERIFY(screen.button);
    // An icon button shows no text of its own, so its accessible name has to come from the tooltip
    // label.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(screen.button);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::Button);
    QCOMPARE(accessible->text(QAccessible::Name), u"삭제"_s);

    // Keyboard focus shows the tooltip at once; the glyph itself is not read out.
    QVERIFY(!QmlHarness::visibleTexts(screen.harness.window()->contentItem()).contains(u"삭제"_s));
    // The Tab reason marks this as keyboard focus; the button may treat focus from a click
    // differently.
    screen.button->forceActiveFocus(Qt::TabFocusReason);
    QTRY_VERIFY(QmlHarness::visibleTexts(screen.harness.window()->contentItem()).contains(u"삭제"_s));
    // The glyph is a private-use character that a screen reader can't speak sensibly, so no child
    // may offer it as a name. A button without accessible children passes too.
    for (int i = 0; i < accessible->childCount(); ++i)
        QVERIFY(accessible->child(i)->text(QAccessible::Name) != u"\ue872"_s);
}

QTEST_MAIN(ComponentsTest)
#include "tst_components.moc"
