/*
 * Drives the about box and its licence page with clicks, keys and window sizes, and checks the
 * texts, positions and accessible names that result. AboutOnScreen builds the licence model, hands
 * it to the QML view and starts opening the box; a test waits for `opened` before it acts through
 * the harness. The licence texts are read only when the page is opened, which an extra counting
 * entry makes visible. AnswerGate holds one text back so that the loading state can be observed.
 */
#include "answer_gate.h"
#include "qml_harness.h"

#include "ui/about/app_licences.h"
#include "ui/about/licence_list_model.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

using testsupport::AnswerGate;
using ui::LicenceListModel;
using ui::LicenceRegistry;
using uitest::QmlHarness;

namespace {

const QString appName = u"Quillmere"_s;
const QString version = u"1.0.1 (3)"_s;
const QString storageText =
    u"메모는 이 기기 또는 브라우저에 저장됩니다. 서버 로그인이나 자동 기기 동기화는 제공하지 않습니다."_s;
const QString backupText = u"앱 삭제나 브라우저 데이터 삭제 전에 JSON을 내보내 보관하십시오."_s;

QCoro::Task<QString> immediateText(QString text) {
    co_return text;
}

// The gate is borrowed and must outlive the wait, while the text is taken by value because the
// coroutine outlasts the call that started it. What the gate answers is ignored: being released is
// enough.
QCoro::Task<QString> textAfterGate(AnswerGate *gate, QString text) {
    const QCoro::Task<bool> waiting = gate->wait();
    co_await waiting;
    co_return text;
}

// The first visible item under root, in item order, that matches.
template <typename Match> const QQuickItem *findItem(const QQuickItem *root, const Match &match) {
    // A hidden item ends the search for its whole subtree, so content kept ready but not shown is
    // not found.
    if (!root || !root->isVisible()) return nullptr;
    if (match(root)) return root;
    for (const QQuickItem *child : root->childItems()) {
        if (const QQuickItem *found = findItem(child, match)) return found;
    }
    return nullptr;
}

// A popup is no item itself. The parent of its content item is the item that also holds the title
// and the buttons. Null when there is no popup or it has no content.
QQuickItem *popupItem(const QObject *popup) {
    const auto *content = popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
    return content ? content->parentItem() : nullptr;
}

// The about box on screen over the given licences; `counted` tells how often the licence texts
// were read.
struct AboutOnScreen {
    explicit AboutOnScreen(LicenceRegistry registry = ui::appLicences(), const QVariantMap &extra = {}) {
        // Added after the given licences, so it is the last heading. The function keeps `this`, so
        // the object must stay where it was built.
        registry.add({u"Counted"_s}, [this] {
            ++counted;
            return immediateText(u"text"_s);
        });
        licences = std::make_unique<LicenceListModel>(std::move(registry));
        QVariantMap properties = {{u"applicationName"_s, appName},
                                  {u"versionText"_s, version},
                                  {u"licences"_s, QVariant::fromValue(licences.get())}};
        properties.insert(extra);
        view = harness.create(u"AboutDialog"_s, properties);
        // This only starts the opening; the tests wait for `opened` themselves.
        if (view) QMetaObject::invokeMethod(view, "open");
        // The page exists as an object before it is shown, so it can be found here and watched
        // from the start.
        page = view ? view->findChild<QObject *>(u"licence-page"_s) : nullptr;
    }

    [[nodiscard]] QQuickItem *item(const char *identifier) const {
        return harness.find(QString::fromLatin1(identifier));
    }
    // `visible` stays true while a popup is still closing, whereas `opened` is true only when no
    // transition runs. Checks for a closed popup therefore have to retry.
    [[nodiscard]] bool isOpen() const { return view->property("visible").toBool(); }
    [[nodiscard]] bool pageOpen() const { return page->property("visible").toBool(); }
    [[nodiscard]] QStringList texts() const { return QmlHarness::visibleTexts(popupItem(view)); }
    [[nodiscard]] QStringList pageTexts() const { return QmlHarness::visibleTexts(popupItem(page)); }
    // The page shows its top: the app's name whole under the top bar, above the first licence.
    [[nodiscard]] bool headingInView(const QString &firstLicence) const {
        const QQuickItem *list = item("licence-list");
        // A list scrolled even slightly fails here, before any positions are compared.
        if (!list->property("atYBeginning").toBool()) return false;
        // Makes a matcher for one text; the text is captured by value because the matcher outlives
        // this call.
        const auto isText = [](const QString &text) {
            return [text](const QQuickItem *item) {
                return item->inherits("QQuickText") && item->property("text").toString() == text;
            };
        };
        // The search starts at the list, as the same name also stands in the box underneath.
        const QQuickItem *name = findItem(list, isText(appName));
        const QQuickItem *first = findItem(list, isText(firstLicence));
        if (!name || !first) return false;
        // Scene coordinates make items with different parents comparable.
        const qreal nameTop = name->mapToScene(QPointF(0, 0)).y();
        const qreal nameBottom = name->mapToScene(QPointF(0, name->height())).y();
        return nameTop >= list->mapToScene(QPointF(0, 0)).y() &&
               nameBottom <= first->mapToScene(QPointF(0, 0)).y();
    }
    bool openPage() {
        harness.click(item("view-licenses"));
        // Both conditions are needed: the page can be fully open while texts are still being read.
        // False when that takes longer than the default wait.
        return QTest::qWaitFor([this] { return page->property("opened").toBool() && licences->collected(); });
    }

    int counted = 0;
    // Declared before the harness so that the view goes first.
    std::unique_ptr<LicenceListModel> licences;
    QmlHarness harness;
    QObject *view = nullptr;
    QObject *page = nullptr;
};

enum class Action { Escape, Back, ClickOutside, CloseButton, PageCloseButton };

} // namespace

class AboutDialogViewTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and data row, so any warning, such as one from a QML
    // binding, fails the test that caused it.
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    void showsItsTextsWithoutReadingLicences();
    void viewLicensesListsEveryLicence();
    void unreadableLicenceShowsItsLine();
    void indicatorWhileReadingThenHeadingInView();
    void closing_data();
    void closing();
    void iconFollowsLayoutDirection_data();
    void iconFollowsLayoutDirection();
    void contentScrollsInASmallWindow();
    void controlsHaveAccessibleNames();
};

void AboutDialogViewTest::showsItsTextsWithoutReadingLicences() {
    AboutOnScreen screen;
    QVERIFY(screen.view);
    QTRY_VERIFY(screen.view->property("opened").toBool());
    // Only the content, without the buttons, which are checked by identifier below.
    const auto *content = screen.view->property("contentItem").value<QQuickItem *>();
    // The note icon of the icon font, the heading row, then the body.
    const QStringList expected = {u"\uf1fc"_s, appName, version, appName, storageText, backupText};
    QCOMPARE(QmlHarness::visibleTexts(content), expected);
    QCOMPARE(screen.item("view-licenses")->property("text").toString(), u"View licenses"_s);
    QCOMPARE(screen.item("close-about")->property("text").toString(), u"Close"_s);
    QVERIFY(screen.texts().contains(u"View licenses"_s));
    QVERIFY(!screen.pageOpen());
    // Opening the box alone must read nothing, so the model has no rows yet either.
    QCOMPARE(screen.counted, 0);
    QCOMPARE(screen.licences->rowCount(), 0);
}

void AboutDialogViewTest::viewLicensesListsEveryLicence() {
    AboutOnScreen screen;
    QTRY_VERIFY(screen.view->property("opened").toBool());
    QVERIFY(screen.openPage());
    QCOMPARE(screen.counted, 1);
    // The page lies over the box and does not replace it.
    QVERIFY(screen.isOpen());

    // Headings come in the order of registration, with the counting entry at the end.
    QStringList headings;
    for (int row = 0; row < screen.licences->rowCount(); ++row) {
        const QModelIndex index = screen.licences->index(row);
        if (index.data(LicenceListModel::KindRole).toInt() == LicenceListModel::Heading)
            headings.append(index.data(LicenceListModel::TextRole).toString());
    }
    QCOMPARE(headings,
             (QStringList{u"Noto Sans KR"_s, u"Qt"_s, u"QCoro"_s, u"Material Icons"_s, u"Counted"_s}));

    // Positions are only meaningful once a frame has been laid out and drawn.
    QVERIFY(screen.harness.waitForFrame());
    QVERIFY(screen.headingInView(u"Noto Sans KR"_s));
    const QStringList texts = screen.pageTexts();
    for (const QString &shown :
         {u"Licenses"_s, appName, version, u"Noto Sans KR"_s,
          u"This Font Software is licensed under the SIL Open Font License, Version 1.1."_s})
        QVERIFY2(texts.contains(shown), qPrintable(shown));

    // Opening the page again shows what was read the first time.
    screen.harness.key(Qt::Key_Escape);
    QTRY_VERIFY(!screen.pageOpen());
    QVERIFY(screen.openPage());
    // The model kept its rows: a second reading would have made this 2.
    QCOMPARE(screen.counted, 1);
}

void AboutDialogViewTest::unreadableLicenceShowsItsLine() {
    LicenceRegistry registry;
    // Without a co_ keyword this is a plain function that throws when it is called, before there
    // is a task to await. The page has to cope with that as well.
    registry.add({u"Broken Font"_s}, []() -> QCoro::Task<QString> { throw std::runtime_error("gone"); });
    registry.add({u"Noto Sans KR"_s}, ui::utf8FileCollector(u":/assets/fonts/OFL.txt"_s));
    AboutOnScreen screen(std::move(registry));
    QTRY_VERIFY(screen.view->property("opened").toBool());
    QVERIFY(screen.openPage());
    QVERIFY(screen.harness.waitForFrame());
    const QStringList texts = screen.pageTexts();
    QVERIFY2(texts.contains(u"The license text for Broken Font could not be read."_s),
             qPrintable(texts.join(u'|')));
    // The list is searched for whole texts, so the line above does not count: the failed entry
    // must not also show a heading.
    QVERIFY(!texts.contains(u"Broken Font"_s));
    // One failing licence does not keep the next from being read.
    QVERIFY(texts.contains(u"Noto Sans KR"_s));
    QVERIFY(texts.contains(u"SIL OPEN FONT LICENSE Version 1.1 - 26 February 2007"_s));
}

void AboutDialogViewTest::indicatorWhileReadingThenHeadingInView() {
    // Declared before the screen so that it outlives the view and the model that wait on it.
    AnswerGate gate;
    LicenceRegistry registry;
    registry.add({u"Slow Font"_s}, [&gate] { return textAfterGate(&gate, u"Slow text"_s); });
    AboutOnScreen screen(std::move(registry));
    QTRY_VERIFY(screen.view->property("opened").toBool());
    // openPage() is no use here, since it waits for the licences to be collected, which the closed
    // gate prevents.
    screen.harness.click(screen.item("view-licenses"));
    QTRY_VERIFY(screen.page->property("opened").toBool());
    // One waiter means that the reading has really begun and is not just about to.
    QTRY_COMPARE(gate.waiting(), 1);

    // The pointer is kept to check the same item again after the release.
    QQuickItem *indicator = screen.item("licence-loading");
    QVERIFY(indicator && indicator->isVisible());
    QVERIFY(!screen.pageTexts().contains(u"Slow Font"_s));

    gate.release(AnswerGate::Accept);
    QTRY_VERIFY(screen.licences->collected());
    QVERIFY(screen.harness.waitForFrame());
    QVERIFY(!indicator->isVisible());
    const QStringList texts = screen.pageTexts();
    QVERIFY2(texts.contains(u"Slow Font"_s) && texts.contains(u"Slow text"_s), qPrintable(texts.join(u'|')));

    // The rows arrive after the page has opened, and their insertion must not leave the list
    // scrolled past its top.
    QVERIFY(screen.headingInView(u"Slow Font"_s));
}

// `throughPage` opens the licence page over the box before the action; the last two columns say
// which of the two is still open afterwards.
void AboutDialogViewTest::closing_data() {
    QTest::addColumn<bool>("throughPage");
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("aboutOpenAfter");
    QTest::addColumn<bool>("pageOpenAfter");
    QTest::newRow("Escape closes the about box") << false << Action::Escape << false << false;
    QTest::newRow("Back closes the about box") << false << Action::Back << false << false;
    QTest::newRow("a click outside closes the about box") << false << Action::ClickOutside << false << false;
    QTest::newRow("Close closes the about box") << false << Action::CloseButton << false << false;
    QTest::newRow("Escape closes only the page") << true << Action::Escape << true << false;
    QTest::newRow("Back closes only the page") << true << Action::Back << true << false;
    QTest::newRow("the page's Close returns to the about box")
        << true << Action::PageCloseButton << true << false;
    // The same point as for the click outside the box: the page covers it, so the click lands on
    // the page.
    QTest::newRow("a click on the page closes nothing") << true << Action::ClickOutside << true << true;
}

void AboutDialogViewTest::closing() {
    QFETCH(bool, throughPage);
    QFETCH(Action, action);
    QFETCH(bool, aboutOpenAfter);
    QFETCH(bool, pageOpenAfter);
    AboutOnScreen screen;
    QTRY_VERIFY(screen.view->property("opened").toBool());
    if (throughPage) QVERIFY(screen.openPage());

    switch (action) {
    case Action::Escape:
        screen.harness.key(Qt::Key_Escape);
        break;
    case Action::Back:
        // The key that Android sends for its back button.
        screen.harness.key(Qt::Key_Back);
        break;
    case Action::ClickOutside:
        // Close to the left edge of the window, beside the box.
        QTest::mouseClick(screen.harness.window(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 400));
        break;
    case Action::CloseButton:
        screen.harness.click(screen.item("close-about"));
        break;
    case Action::PageCloseButton:
        screen.harness.click(screen.item("close-licenses"));
        break;
    }
    QTRY_COMPARE(screen.pageOpen(), pageOpenAfter);
    QTRY_COMPARE(screen.isOpen(), aboutOpenAfter);
    // Where nothing should change, the retrying checks above pass at once. Looking again a little
    // later catches a popup that closes late.
    QTest::qWait(50);
    QCOMPARE(screen.pageOpen(), pageOpenAfter);
    QCOMPARE(screen.isOpen(), aboutOpenAfter);

    // Back on the about box, the keyboard reaches it again.
    if (aboutOpenAfter && !pageOpenAfter) {
        // If the page had kept the focus, this key would not close the box.
        screen.harness.key(Qt::Key_Escape);
        QTRY_VERIFY(!screen.isOpen());
    }
}

void AboutDialogViewTest::iconFollowsLayoutDirection_data() {
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("left to right") << Qt::LeftToRight;
    QTest::newRow("right to left") << Qt::RightToLeft;
}

void AboutDialogViewTest::iconFollowsLayoutDirection() {
    QFETCH(Qt::LayoutDirection, direction);
    const bool mirrored = direction == Qt::RightToLeft;
    // Set before the view is built, so that it is laid out in this direction from the start.
    QGuiApplication::setLayoutDirection(direction);
    // A failed check returns from the function early; the guard restores the direction even then,
    // so that later tests are not mirrored.
    const auto restore = qScopeGuard([] { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
    AboutOnScreen screen;
    QTRY_VERIFY(screen.view->property("opened").toBool());
    QVERIFY(screen.harness.waitForFrame());

    const QQuickItem *dialog = popupItem(screen.view);
    const QQuickItem *icon =
        findItem(dialog, [](const QQuickItem *item) { return item->objectName() == u"app-icon"_s; });
    const QQuickItem *name = findItem(dialog, [](const QQuickItem *item) {
        return item->inherits("QQuickText") && item->property("text").toString() == appName;
    });
    QVERIFY(icon && name);
    // The icon's own edges are mapped, not its bounds. An icon flipped in place between 300 and
    // 324 gives 324 for its left edge and 300 for its right.
    const qreal iconLeft = icon->mapToScene(QPointF(0, 0)).x();
    const qreal iconRight = icon->mapToScene(QPointF(icon->width(), 0)).x();
    const qreal nameLeft = name->mapToScene(QPointF(0, 0)).x();
    // A mirrored icon is drawn flipped: its own left edge lands on the right.
    QCOMPARE(iconLeft > iconRight, mirrored);
    // The smaller value is the visible left side, flipped or not: the icon stands before the name,
    // which is to its right when mirrored.
    QCOMPARE(std::min(iconLeft, iconRight) > nameLeft, mirrored);
}

void AboutDialogViewTest::contentScrollsInASmallWindow() {
    AboutOnScreen screen;
    // The box is already opening at this point, so it has to adapt to the new size.
    screen.harness.window()->resize(360, 320);
    QTRY_VERIFY(screen.view->property("opened").toBool());
    QVERIFY(screen.harness.waitForFrame());
    const auto *dialog = popupItem(screen.view);
    QVERIFY(dialog->height() <= 320);
    const QQuickItem *content = screen.view->property("contentItem").value<QQuickItem *>();
    // value(0) gives null for an empty list, and the cast passes null on, so a changed structure
    // fails the next check and does not crash.
    auto *scroller = qobject_cast<QQuickItem *>(content->childItems().value(0));
    QVERIFY(scroller && scroller->inherits("QQuickFlickable"));
    // Content taller than its viewport is what makes it scroll.
    QVERIFY(scroller->property("contentHeight").toReal() > scroller->height());
    // Both buttons stay in the window, under the scrolling content.
    for (const char *id : {"view-licenses", "close-about"}) {
        const QQuickItem *button = screen.item(id);
        // The bottom edge in scene coordinates, which here are those of the window 320 high.
        QVERIFY(button->mapToScene(QPointF(0, button->height())).y() <= 320);
    }
}

void AboutDialogViewTest::controlsHaveAccessibleNames() {
    AboutOnScreen screen;
    QTRY_VERIFY(screen.view->property("opened").toBool());
    // Some of the items below belong to the page, so it has to be open as well.
    QVERIFY(screen.openPage());
    // The two popups are represented by their popup items, which carry the accessible name of the
    // whole box or page.
    const QList<QPair<const QQuickItem *, QString>> expected = {
        {popupItem(screen.view), u"About Quillmere"_s}, {screen.item("view-licenses"), u"View licenses"_s},
        {screen.item("close-about"), u"Close"_s},       {popupItem(screen.page), u"Licenses"_s},
        {screen.item("close-licenses"), u"Close"_s},    {screen.item("licence-list"), u"Licenses"_s},
    };
    for (const auto &[item, name] : expected) {
        // Checked before the query, with the expected name as the message, so a failure tells
        // which control was missing.
        QVERIFY2(item, qPrintable(name));
        // The query takes a non-const object. The interface belongs to Qt and is not deleted here.
        QAccessibleInterface *accessible =
            QAccessible::queryAccessibleInterface(const_cast<QQuickItem *>(item));
        QVERIFY2(accessible, qPrintable(name));
        QCOMPARE(accessible->text(QAccessible::Name), name);
    }
}

// The views need a window and input events, so this runs with a GUI application.
QTEST_MAIN(AboutDialogViewTest)
#include "tst_about_dialog_view.moc"
