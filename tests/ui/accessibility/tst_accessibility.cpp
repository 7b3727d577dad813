/*
 * Checks what the app's QML items tell a screen reader: the tree they form, their states and text,
 * and the events sent when text changes. Tests that need items build them in a QmlHarness window,
 * from a dialog view through openView or from a QML fragment through makeItem, and then query
 * their accessible interfaces. walk flattens the tree into a list in reading order, so comparing
 * two indexes found by indexOf tells which item is read first. Text changes are tested twice, as a
 * computed difference between two strings and as events caught by an update handler.
 */
#include "answer_gate.h"
#include "note_fixtures.h"
#include "qml_harness.h"
#include "ui/dialogs/export_dialog.h"
#include "ui/dialogs/import_dialog.h"
#include "ui/dialogs/note_editor.h"

#include "ui/accessibility/accessible_items.h"
#include "ui/accessibility/accessible_text.h"
#include "ui/text/document_view_accessible.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

using namespace Qt::StringLiterals;

namespace {

// Holds copies and no interface pointer, so a list can still be searched after the items have
// changed.
struct Node {
    QAccessible::Role role;
    QString name;
    QString text; // the content, for items with a text interface
};

// The accessibility tree in the order a screen reader walks it.
void walk(QAccessibleInterface *node, QList<Node> &out) {
    // An invisible node takes its whole subtree with it, since its children are visited further
    // down.
    if (!node || node->state().invisible) return;
    QString content;
    if (QAccessibleTextInterface *text = node->textInterface())
        content = text->text(0, text->characterCount());
    // The node goes in before its children, so a dialog's title or a group's name precedes what it
    // contains.
    out.append({node->role(), node->text(QAccessible::Name), content});
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), out);
}

QList<Node> readOut(QQuickWindow *window) {
    QList<Node> nodes;
    walk(QAccessible::queryAccessibleInterface(window), nodes);
    return nodes;
}

// Gives the first match in reading order, or -1. Role and name must both match, because a heading
// and a field can share a name.
qsizetype indexOf(const QList<Node> &nodes, QAccessible::Role role, const QString &name) {
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (nodes[i].role == role && nodes[i].name == name) return i;
    }
    return -1;
}

// Shows the tree in a failure message. Roles are printed in hexadecimal, the way Qt's header lists
// them, so a button reads as 2b; names are cut to 30 characters to keep the line short.
QString dump(const QList<Node> &nodes) {
    QStringList lines;
    for (const Node &n : nodes)
        lines.append(QString::number(n.role, 16) + u' ' + n.name.left(30));
    return lines.join(u" | "_s);
}

QObject *openView(uitest::QmlHarness &harness, const QString &type, const QString &property,
                  QObject *controller) {
    // The controller is passed as an initial property, so the view's bindings have it from the
    // start.
    QObject *view = harness.create(type, {{property, QVariant::fromValue(controller)}});
    if (!view) return nullptr;
    // The view is held as a plain QObject, so its signal and its open method are reached by name.
    // The wait lets the opening finish before the caller reads the tree, for two seconds at most.
    QSignalSpy opened(view, SIGNAL(opened()));
    QMetaObject::invokeMethod(view, "open");
    opened.wait(2000);
    return view;
}

// A piece of QML made in the harness's window, for the cases where Qt's own items are the fixture.
QQuickItem *makeItem(uitest::QmlHarness &harness, const QByteArray &source) {
    QQmlComponent component(&harness.engine());
    // The added imports end with a line break, so a source may begin with an import of its own, as
    // the DocumentView ones do.
    component.setData("import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Templates as T\n" + source,
                      QUrl());
    auto *item = qobject_cast<QQuickItem *>(component.create());
    if (!item) {
        // Under the warning rule set in init, this message also fails the test by itself.
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(item, QQmlEngine::JavaScriptOwnership);
    // Two parents with two jobs: the parent item puts the item in the window's scene, and the
    // QObject parent ties its lifetime to the window and keeps the garbage collector from taking
    // it.
    item->setParentItem(harness.window()->contentItem());
    item->setParent(harness.window());
    return item;
}

// Qt keeps the interface in its own cache, so callers must not delete it. Asking again for the
// same object gives the same pointer, which the indexOfChild checks rely on.
QAccessibleInterface *accessibleOf(QObject *object) {
    return QAccessible::queryAccessibleInterface(object);
}

// A null node gives an empty list, and a null child shows up as "(null)", so a gap in the tree
// fails the comparison and does not crash.
QStringList childNames(QAccessibleInterface *node) {
    QStringList names;
    for (int i = 0; node && i < node->childCount(); ++i)
        names.append(node->child(i) ? node->child(i)->text(QAccessible::Name) : u"(null)"_s);
    return names;
}

} // namespace

// Lets a Change travel in a QVariant, as test table columns need. The macro has to stand outside
// every namespace.
Q_DECLARE_METATYPE(ui::AccessibleText::Change)

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and each of its data rows. QtTest forgets the pattern when a
    // test ends, so setting it once for the whole class would not do. Any warning, such as a QML
    // binding error, fails the running test.
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }
    void dialogsReadFieldsWithTheirTextBeforeButtons_data();
    void dialogsReadFieldsWithTheirTextBeforeButtons();
    void itemStatesFollowTheItems_data();
    void itemStatesFollowTheItems();
    void listChildrenComeInShownOrder();
    void openModalOrMenuHidesWhatIsBehind_data();
    void openModalOrMenuHidesWhatIsBehind();
    void textChangesAreSent_data();
    void textChangesAreSent();
    void interfaceFollowsTheType_data();
    void interfaceFollowsTheType();
    void changeIsSentAsRemovalThenInsertion();
    void textIsReadInOneRun_data();
    void textIsReadInOneRun();
};

// The fields are listed in the order they must be read. The content belongs to the multi-line
// field: the second of the editor's three, and the only one in the other two dialogs.
void TestAccessibility::dialogsReadFieldsWithTheirTextBeforeButtons_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("button");
    QTest::newRow("note editor") << u"editor"_s << u"메모 수정"_s
                                 << QStringList{u"제목"_s, u"내용 (선택)"_s, u"링크 (선택)"_s}
                                 << u"첫 줄\n둘째 줄"_s << u"저장"_s;
    QTest::newRow("import") << u"import"_s << u"JSON 가져오기"_s << QStringList{u"JSON 붙여넣기"_s}
                            << u"{\"schemaVersion\":1,\"notes\":[]}"_s << u"가져오기"_s;
    // Heading and field have the same name here, so only the role tells them apart.
    QTest::newRow("export") << u"export"_s << u"JSON 내보내기"_s << QStringList{u"JSON 내보내기"_s}
                            << u"{\"schemaVersion\":1,\"notes\":[]}"_s << u"복사"_s;
}

// Multi-line fields and the export text are read as text with their content, and a dialog is read
// in screen order: its title, its fields, then its buttons.
void TestAccessibility::dialogsReadFieldsWithTheirTextBeforeButtons() {
    QFETCH(QString, dialog);
    QFETCH(QString, heading);
    QFETCH(QStringList, fields);
    QFETCH(QString, content);
    QFETCH(QString, button);
    // Declared before the harness, so that the views go before the controllers they read.
    testsupport::AnswerGate gate;
    std::unique_ptr<QObject> controller;
    uitest::QmlHarness harness;
    if (dialog == u"editor") {
        auto *editor = new ui::NoteEditor(fixtures::makeNote(u"n"_s, u"제목 하나"_s, 0, content),
                                          [&gate](QString, QString, QString) { return gate.wait(); });
        // The controller is handed over before the view opens, because a failing QVERIFY returns
        // from the function at once and a bare pointer would leak.
        controller.reset(editor);
        QVERIFY(openView(harness, u"NoteEditorView"_s, u"dialog"_s, editor));
    } else if (dialog == u"import") {
        // No button is pressed in this test, so the gate just gives the callback a task to return.
        auto *importer = new ui::ImportDialog([&gate](notes::NoteList) { return gate.wait(); });
        importer->setText(content);
        controller.reset(importer);
        QVERIFY(openView(harness, u"ImportDialogView"_s, u"dialog"_s, importer));
    } else {
        auto *exporter = new ui::ExportDialog(content, [&gate](QString) { return gate.wait(); });
        controller.reset(exporter);
        QVERIFY(openView(harness, u"ExportDialogView"_s, u"dialog"_s, exporter));
    }
    QVERIFY(harness.waitForFrame());
    const QList<Node> nodes = readOut(harness.window());
    const qsizetype title = indexOf(nodes, QAccessible::Heading, heading);
    const qsizetype pressed = indexOf(nodes, QAccessible::Button, button);
    QVERIFY2(title >= 0, qPrintable(dump(nodes)));
    QVERIFY2(pressed >= 0, qPrintable(dump(nodes)));
    // Each field has to come after the one before it, starting from the title. A missing field has
    // index -1, which is not greater than any earlier index, so the same check catches both cases.
    qsizetype previous = title;
    for (const QString &field : fields) {
        const qsizetype at = indexOf(nodes, QAccessible::EditableText, field);
        QVERIFY2(at > previous, qPrintable(field + u": "_s + dump(nodes)));
        previous = at;
    }
    // After the loop, previous is the last field, so this puts the button behind all the fields.
    QVERIFY2(pressed > previous, qPrintable(dump(nodes)));
    const qsizetype multiLine =
        indexOf(nodes, QAccessible::EditableText, fields.size() > 1 ? fields[1] : fields[0]);
    // A text document separates its paragraphs with U+2029 where the field holds line feeds.
    QCOMPARE(QString(nodes[multiLine].text).replace(QChar(0x2029), u'\n'), content);
}

// The expected actions leave out the focus action, which the test removes before comparing. An
// empty content also fits an item that has no text interface at all.
void TestAccessibility::itemStatesFollowTheItems_data() {
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("actions");
    const QString press = QAccessibleActionInterface::pressAction();
    QTest::newRow("an enabled button") << QByteArray("Button { text: \"a\"; Accessible.name: text }") << false
                                       << false << QString() << QStringList{press};
    QTest::newRow("a disabled button is disabled and cannot be pressed")
        << QByteArray("Button { text: \"a\"; Accessible.name: text; enabled: false }") << true << false
        << QString() << QStringList{};
    // The root here is a plain Item, and the test looks at the button inside it. Only the parent
    // sets enabled to false.
    QTest::newRow("an item inside a disabled one is disabled")
        << QByteArray("Item { enabled: false; Button { text: \"a\"; Accessible.name: text } }") << true
        << false << QString() << QStringList{};
    QTest::newRow("a menu item can be pressed")
        << QByteArray("MenuItem { text: \"Copy\"; Accessible.name: text }") << false << false << QString()
        << QStringList{press};
    QTest::newRow("a disabled menu item is disabled")
        << QByteArray("MenuItem { text: \"Copy\"; Accessible.name: text; enabled: false }") << true << false
        << QString() << QStringList{};
    QTest::newRow("a read-only text is not editable")
        << QByteArray("TextEdit { text: \"abc\"; readOnly: true; Accessible.role: Accessible.EditableText;"
                      " Accessible.readOnly: true }")
        << false << false << u"abc"_s << QStringList{};
    QTest::newRow("a label has its words as text")
        << QByteArray("Text { text: \"메모 3개\"; Accessible.role: Accessible.StaticText;"
                      " Accessible.name: text }")
        << false << false << u"메모 3개"_s << QStringList{};
}

// Qt 6.4 reports every Qt Quick item as enabled, a read-only text as editable and a label's text
// interface as empty; the app's interfaces report what the item is.
void TestAccessibility::itemStatesFollowTheItems() {
    QFETCH(QByteArray, source);
    QFETCH(bool, disabled);
    QFETCH(bool, editable);
    QFETCH(QString, content);
    QFETCH(QStringList, actions);
    uitest::QmlHarness harness;
    QQuickItem *root = makeItem(harness, source);
    QVERIFY(root);
    // A button, a text and a text edit are tested as they are, even though a button has child
    // items of its own for its content and background. A plain Item with children is just a
    // wrapper, so its first child is tested.
    QQuickItem *item = root->childItems().isEmpty() || root->inherits("QQuickAbstractButton") ||
                               root->inherits("QQuickText") || root->inherits("QQuickTextEdit")
                           ? root
                           : root->childItems().first();
    QAccessibleInterface *node = accessibleOf(item);
    QVERIFY(node);
    // The state flags are one-bit fields of a wide integer; the cast gives QCOMPARE two values of
    // the same type.
    QCOMPARE(bool(node->state().disabled), disabled);
    QCOMPARE(bool(node->state().editable), editable);
    // An item without a text interface passes only where no content is expected.
    if (QAccessibleTextInterface *text = node->textInterface())
        QCOMPARE(text->text(0, text->characterCount()), content);
    else
        QVERIFY(content.isEmpty());
    QStringList offered;
    if (QAccessibleActionInterface *action = node->actionInterface()) offered = action->actionNames();
    // Whether an item can take focus is not under test, so what remains is the press action or
    // nothing.
    offered.removeAll(QAccessibleActionInterface::setFocusAction());
    QCOMPARE(offered, actions);
}

// A list whose items were made or reused out of order is read top to bottom, as shown.
void TestAccessibility::listChildrenComeInShownOrder() {
    uitest::QmlHarness harness;
    // Declared as third, first, second, with y at 200, 0 and 100, so declaration order and shown
    // order differ.
    QQuickItem *list = makeItem(harness, R"(
Item {
    width: 200; height: 300
    Accessible.role: Accessible.List
    Accessible.name: "list"
    Button { y: 200; text: "third"; Accessible.name: text }
    Button { y: 0; text: "first"; Accessible.name: text }
    Button { y: 100; text: "second"; Accessible.name: text }
})");
    QVERIFY(list);
    QCOMPARE(childNames(accessibleOf(list)), (QStringList{u"first"_s, u"second"_s, u"third"_s}));
    // childItems() follows the declaration, so index 2 is the button named "second". In the
    // accessible order it has index 1, and indexOfChild has to agree with the order that child()
    // gives.
    QAccessibleInterface *second = accessibleOf(list->childItems().at(2));
    QCOMPARE(accessibleOf(list)->indexOfChild(second), 1);
}

// The two flags are separate because a menu hides what is behind it without calling itself modal.
// The id "shown" used in the binding is added by the test.
void TestAccessibility::openModalOrMenuHidesWhatIsBehind_data() {
    QTest::addColumn<QByteArray>("popup");
    QTest::addColumn<bool>("modal");
    QTest::addColumn<bool>("hides");
    // Each names its popup item, as the app's popups do, which makes it accessible.
    const QByteArray named =
        " Binding { target: shown.contentItem.parent; property: \"Accessible.name\"; value: \"p\" }";
    QTest::newRow("a modal dialog") << "T.Dialog { title: \"d\"; modal: true;" + named + " }" << true << true;
    QTest::newRow("a menu") << "T.Menu { title: \"m\"; T.MenuItem { text: \"x\" }" + named + " }" << false
                            << true;
    QTest::newRow("a message that leaves the screen usable")
        << "T.Popup { modal: false; Label { text: \"note\" }" + named + " }" << false << false;
}

// While a modal popup or a menu is open, a screen reader reaches it and nothing behind it; the
// popup says whether it is modal.
void TestAccessibility::openModalOrMenuHidesWhatIsBehind() {
    QFETCH(QByteArray, popup);
    QFETCH(bool, modal);
    QFETCH(bool, hides);
    uitest::QmlHarness harness;
    QByteArray declared = popup;
    // The id goes in right after the first brace: "T.Dialog { title" becomes "T.Dialog { id:
    // shown; title". The binding inside the popup and the root's popup property both refer to it.
    declared.insert(declared.indexOf('{') + 1, " id: shown; ");
    QQuickItem *root = makeItem(harness, "Item {\n width: 400; height: 400; property var popup: shown\n"
                                         " Button { text: \"behind\"; Accessible.name: text }\n" +
                                             declared + "\n}");
    QVERIFY(root);
    // A popup is not a Quick item and so is not among the root's child items; the property is the
    // way to get hold of it.
    auto *shown = root->property("popup").value<QObject *>();
    QVERIFY(shown);
    QAccessibleInterface *window = accessibleOf(harness.window());
    // Walks the tree afresh on every call, from the same window interface, so it sees the popup
    // open and close.
    const auto reachesBehind = [&] {
        QList<Node> nodes;
        walk(window, nodes);
        return indexOf(nodes, QAccessible::Button, u"behind"_s) >= 0;
    };
    // The button must be reachable to begin with, or its absence later would prove nothing.
    QVERIFY(reachesBehind());
    QMetaObject::invokeMethod(shown, "open");
    // The property turns true when the opening has finished, which can be later than the call to
    // open.
    QTRY_VERIFY(shown->property("opened").toBool());
    QCOMPARE(reachesBehind(), !hides);
    // The popup's content sits inside the popup item, and that item is the one carrying the name
    // and the modal state.
    auto *popupItem = shown->property("contentItem").value<QQuickItem *>()->parentItem();
    QCOMPARE(bool(accessibleOf(popupItem)->state().modal), modal);
    // While the popup hides the rest, the window has it as its only child, and the count, child()
    // and indexOfChild() must all tell the same story.
    if (hides) {
        QCOMPARE(window->childCount(), 1);
        QCOMPARE(window->child(0)->object(), popupItem);
        QCOMPARE(window->indexOfChild(accessibleOf(popupItem)), 0);
    }
    QMetaObject::invokeMethod(shown, "close");
    QTRY_VERIFY(!shown->property("visible").toBool());
    // Closing has to bring the hidden items back, not just remove the popup.
    QVERIFY(reachesBehind());
}

// A change is a position, the text removed there and the text inserted there. The position is
// where the two strings first differ, counted in QString characters.
void TestAccessibility::textChangesAreSent_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<ui::AccessibleText::Change>("change");
    QTest::newRow("a committed syllable at the end")
        << u"메모"_s << u"메모장"_s << ui::AccessibleText::Change{2, {}, u"장"_s};
    QTest::newRow("a letter deleted inside")
        << u"abcd"_s << u"abd"_s << ui::AccessibleText::Change{2, u"c"_s, {}};
    // The shared start "one " is 4 long and the shared end is " three", which leaves "two"
    // replaced by "2" at 4.
    QTest::newRow("a selection replaced")
        << u"one two three"_s << u"one 2 three"_s << ui::AccessibleText::Change{4, u"two"_s, u"2"_s};
    // Any of the three letters could be the new one. The shared start is matched first and takes
    // both old letters, so the insertion is at 2.
    QTest::newRow("a repeated letter doubled")
        << u"aa"_s << u"aaa"_s << ui::AccessibleText::Change{2, {}, u"a"_s};
    QTest::newRow("everything cleared")
        << u"abc"_s << QString() << ui::AccessibleText::Change{0, u"abc"_s, {}};
    QTest::newRow("a pasted text into an empty field")
        << QString() << u"붙여넣기"_s << ui::AccessibleText::Change{0, {}, u"붙여넣기"_s};
    // With equal texts the shared start is the whole string, so the position is its length, 3, and
    // both spans are empty.
    QTest::newRow("no change") << u"abc"_s << u"abc"_s << ui::AccessibleText::Change{3, {}, {}};
}

// What a field tells a screen reader of each change: the span that the change removed and the
// text it inserted there. (Sending them is Qt's; the bus test hears them arrive.)
void TestAccessibility::textChangesAreSent() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(ui::AccessibleText::Change, change);
    // Works on the two strings alone, so no item or window is needed.
    const ui::AccessibleText::Change found = ui::AccessibleText::difference(before, after);
    QCOMPARE(found.position, change.position);
    QCOMPARE(found.removed, change.removed);
    QCOMPARE(found.inserted, change.inserted);
}

void TestAccessibility::interfaceFollowsTheType_data() {
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<bool>("longText");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::newRow("long-text view")
        << QByteArray("import Quillmere\nDocumentView { width: 200; height: 80; text: \"본문\" }") << true
        << QAccessible::EditableText;
    QTest::newRow("long-text view, read-only")
        << QByteArray("import Quillmere\nDocumentView { width: 200; height: 80; readOnly: true }") << true
        << QAccessible::EditableText;
    // Same role as the view but another type: the choice of interface must go by the type, not by
    // the role.
    QTest::newRow("another item with the same role")
        << QByteArray("Item { Accessible.role: Accessible.EditableText; Accessible.name: \"본문\" }") << false
        << QAccessible::EditableText;
    QTest::newRow("button") << QByteArray("Button { text: \"저장\"; Accessible.name: text }") << false
                            << QAccessible::Button;
}

// One factory picks every interface: the long-text view's own for the view, whichever factory was
// installed last, and the app's items for the rest.
void TestAccessibility::interfaceFollowsTheType() {
    QFETCH(QByteArray, source);
    QFETCH(bool, longText);
    QFETCH(QAccessible::Role, role);
    uitest::QmlHarness harness;
    QQuickItem *item = makeItem(harness, source);
    QVERIFY(item);
    // Installing again, as every new engine does, changes nothing.
    ui::installAccessibleItems();
    QAccessibleInterface *node = accessibleOf(item);
    QVERIFY(node);
    QCOMPARE(node->object(), item);
    // The cast gives null for any other interface class, so this proves both that the view gets
    // its own interface and that other items do not.
    QCOMPARE(dynamic_cast<ui::DocumentViewAccessible *>(node) != nullptr, longText);
    QCOMPARE(node->role(), role);
}

// The first four rows show the same text under different roles, since the role must not decide
// whether the words are offered.
void TestAccessibility::textIsReadInOneRun_data() {
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("words");
    const auto text = [](const char *role) {
        return QByteArray("Text { text: \"메모 999\"; Accessible.role: Accessible.") + role +
               "; Accessible.name: text }";
    };
    QTest::newRow("heading") << text("Heading") << u"메모 999"_s;
    QTest::newRow("static text") << text("StaticText") << u"메모 999"_s;
    QTest::newRow("notification") << text("Notification") << u"메모 999"_s;
    QTest::newRow("alert") << text("AlertMessage") << u"메모 999"_s;
    QTest::newRow("single-line input")
        << QByteArray("TextInput { width: 200; text: \"장보기\"; Accessible.role: Accessible.EditableText;"
                      " Accessible.name: \"제목\" }")
        << u"장보기"_s;
    QTest::newRow("text field") << QByteArray("TextField { width: 200; text: \"장보기\"; Accessible.name: \"제목\" }") << u"장보기"_s;
    // With no characters the test still checks offset 0, where the run must be 0 to 0.
    QTest::newRow("empty field") << QByteArray("TextField { width: 200; Accessible.name: \"제목\" }") << QString();
}

// Every text a screen reader reads by its words offers them through the text interface, and as one
// run of (no) attributes that covers every offset: Orca reads a line as the runs that cover it, and
// says nothing of a field's text when a run ends where it begins.
void TestAccessibility::textIsReadInOneRun() {
    QFETCH(QByteArray, source);
    QFETCH(QString, words);
    uitest::QmlHarness harness;
    QQuickItem *item = makeItem(harness, source);
    QVERIFY(item);
    QAccessibleInterface *node = accessibleOf(item);
    QVERIFY(node);
    // Fetched once and used for all the checks below; without it there is nothing to read, so the
    // test stops here.
    QAccessibleTextInterface *text = node->textInterface();
    QVERIFY2(text, "no text interface");
    QCOMPARE(text->characterCount(), words.size());
    QCOMPARE(text->text(0, text->characterCount()), words);
    // The loop includes the offset behind the last character, where the cursor stands after
    // typing. For "메모 999", which is 6 long, the offsets 0 to 6 must all report the run from 0 to
    // 6.
    for (int offset = 0; offset <= text->characterCount(); ++offset) {
        // Starting from -1 makes an offset that the call leaves unset fail the checks.
        int start = -1;
        int end = -1;
        QCOMPARE(text->attributes(offset, &start, &end), QString());
        QCOMPARE(start, 0);
        QCOMPARE(end, int(words.size()));
    }
    int start = -1;
    int end = -1;
    // Asking for the line at the very end must still give the whole line, not an empty one.
    QCOMPARE(text->textAtOffset(text->characterCount(), QAccessible::LineBoundary, &start, &end), words);
}

// A change reaches the screen reader as the removed text, then the inserted text, at the place
// of the change; a new text as one update.
void TestAccessibility::changeIsSentAsRemovalThenInsertion() {
    uitest::QmlHarness harness;
    QQuickItem *item = makeItem(harness, "TextEdit { text: \"one two three\"; Accessible.name: \"본문\" }");
    QVERIFY(item);
    // The handler is a plain function pointer, so the lambda cannot capture anything; a static
    // list is reachable without that. It outlives the function, hence the clear before use.
    static QStringList heard;
    heard.clear();
    QAccessible::installUpdateHandler([](QAccessibleEvent *event) {
        // The event's type decides which cast is valid. Each event is noted as a short string:
        // "-two@4" for a removal at 4, "+2@4" for an insertion at 4, and "old=>new" for an update.
        if (event->type() == QAccessible::TextRemoved) {
            auto *removed = static_cast<QAccessibleTextRemoveEvent *>(event);
            heard << u"-%1@%2"_s.arg(removed->textRemoved()).arg(removed->changePosition());
        } else if (event->type() == QAccessible::TextInserted) {
            auto *inserted = static_cast<QAccessibleTextInsertEvent *>(event);
            heard << u"+%1@%2"_s.arg(inserted->textInserted()).arg(inserted->changePosition());
        } else if (event->type() == QAccessible::TextUpdated) {
            auto *updated = static_cast<QAccessibleTextUpdateEvent *>(event);
            heard << u"%1=>%2"_s.arg(updated->textRemoved(), updated->textInserted());
        }
    });
    // As when a screen reader is running: events reach the bridge, here the handler.
    QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(platform);
    platform->setActive(true);
    // Runs on every way out, including a failed QCOMPARE that returns early. Being declared after
    // the harness, it also runs before the window goes, so the handler hears nothing of the
    // teardown.
    const auto restore = qScopeGuard([platform] {
        QAccessible::installUpdateHandler(nullptr);
        platform->setActive(false);
    });
    // The texts share "one " and " three", so the change is "two" out and "2" in, both at 4. The
    // removal must come first, since the insertion's position counts on the old span being gone.
    ui::AccessibleText::changed(item, u"one two three"_s, u"one 2 three"_s);
    QCOMPARE(heard, (QStringList{u"-two@4"_s, u"+2@4"_s}));
    heard.clear();
    // The caller gives the change directly here. With nothing removed, only the insertion is sent.
    ui::AccessibleText::sendChange(item, 3, QString(), u"장"_s);
    QCOMPARE(heard, QStringList{u"+장@3"_s});
    heard.clear();
    // Equal texts must send nothing at all, not an empty change.
    ui::AccessibleText::changed(item, u"abc"_s, u"abc"_s);
    QVERIFY(heard.isEmpty());
    // A text given whole is one update of the whole text.
    ui::AccessibleText::sendReplaced(item, u"one"_s, u"두 줄"_s);
    QCOMPARE(heard, QStringList{u"one=>두 줄"_s});
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
