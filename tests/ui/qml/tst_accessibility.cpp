/*
 * Opens three dialogs, one per data row, in a real window and checks what assistive technology
 * would read from them and in what order. The test builds the row's controller, opens the matching
 * view on it and flattens the window's accessibility tree into a list of nodes. Positions in that
 * list stand for reading order, so the order checks are plain index comparisons. The last check
 * compares the text of the multi-line field with the content the controller was given.
 */
#include "answer_gate.h"
#include "note_fixtures.h"
#include "qml_harness.h"
#include "ui/dialogs/export_dialog.h"
#include "ui/dialogs/import_dialog.h"
#include "ui/dialogs/note_editor.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

namespace {

// Holds copies of what was read from one accessible object, so the list can be searched without
// going back to the tree.
struct Node {
    QAccessible::Role role;
    QString name;
    QString text; // the content, for items with a text interface
};

// The accessibility tree in the order a screen reader walks it.
void walk(QAccessibleInterface *node, QList<Node> &out) {
    // An invisible node ends the walk of its whole branch, so its children are left out whatever
    // they report themselves. The null check also covers a window that has no accessible
    // interface, which gives an empty list.
    if (!node || node->state().invisible) return;
    QString content;
    if (QAccessibleTextInterface *text = node->textInterface())
        content = text->text(0, text->characterCount());
    out.append({node->role(), node->text(QAccessible::Name), content});
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), out);
}

QList<Node> readOut(QQuickWindow *window) {
    QList<Node> nodes;
    walk(QAccessible::queryAccessibleInterface(window), nodes);
    return nodes;
}

// Role and name must both match, and the first match in reading order wins. The -1 for no match is
// lower than each real index, which the order checks rely on.
qsizetype indexOf(const QList<Node> &nodes, QAccessible::Role role, const QString &name) {
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (nodes[i].role == role && nodes[i].name == name) return i;
    }
    return -1;
}

// Text for failure messages: the role in hex and up to 30 characters of the name, so a save button
// reads as "2b 저장".
QString dump(const QList<Node> &nodes) {
    QStringList lines;
    for (const Node &n : nodes)
        lines.append(QString::number(n.role, 16) + u' ' + n.name.left(30));
    return lines.join(u" | "_qs);
}

// The controller goes in as an initial property, and open() is called by name because the view is
// known here only as a QObject. The wait of up to 2 s lets the dialog finish opening before the
// tree is read. Null means that the view could not be created.
QObject *openView(uitest::QmlHarness &harness, const QString &type, const QString &property,
                  QObject *controller) {
    QObject *view = harness.create(type, {{property, QVariant::fromValue(controller)}});
    if (!view) return nullptr;
    QSignalSpy opened(view, SIGNAL(opened()));
    QMetaObject::invokeMethod(view, "open");
    opened.wait(2000);
    return view;
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    // Runs before each data row, and from then on any warning, such as a QML binding error, fails
    // that row.
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_qs)); }
    void dialogsReadFieldsWithTheirTextBeforeButtons_data();
    void dialogsReadFieldsWithTheirTextBeforeButtons();
};

void TestAccessibility::dialogsReadFieldsWithTheirTextBeforeButtons_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("button");
    QTest::newRow("note editor") << u"editor"_qs << u"메모 수정"_qs
                                 << QStringList{u"제목"_qs, u"내용 (선택)"_qs, u"링크 (선택)"_qs}
                                 << u"첫 줄\n둘째 줄"_qs << u"저장"_qs;
    QTest::newRow("import") << u"import"_qs << u"JSON 가져오기"_qs << QStringList{u"JSON 붙여넣기"_qs}
                            << u"{\"schemaVersion\":1,\"notes\":[]}"_qs << u"가져오기"_qs;
    // The heading and the field share one name here, so only the role tells them apart in the
    // search.
    QTest::newRow("export") << u"export"_qs << u"JSON 내보내기"_qs << QStringList{u"JSON 내보내기"_qs}
                            << u"{\"schemaVersion\":1,\"notes\":[]}"_qs << u"복사"_qs;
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
        auto *editor = new ui::NoteEditor(fixtures::makeNote(u"n"_qs, u"제목 하나"_qs, 0, content),
                                          [&gate](QString, QString, QString) { return gate.wait(); });
        controller.reset(editor);
        QVERIFY(openView(harness, u"NoteEditorView"_qs, u"editor"_qs, editor));
    } else if (dialog == u"import") {
        auto *importer = new ui::ImportDialog([&gate](notes::NoteList) { return gate.wait(); });
        importer->setText(content);
        controller.reset(importer);
        QVERIFY(openView(harness, u"ImportDialogView"_qs, u"dialog"_qs, importer));
    } else {
        auto *exporter = new ui::ExportDialog(content, [&gate](QString) { return gate.wait(); });
        controller.reset(exporter);
        QVERIFY(openView(harness, u"ExportDialogView"_qs, u"dialog"_qs, exporter));
    }
    QVERIFY(harness.waitForFrame());
    const QList<Node> nodes = readOut(harness.window());
    const qsizetype title = indexOf(nodes, QAccessible::Heading, heading);
    const qsizetype pressed = indexOf(nodes, QAccessible::Button, button);
    QVERIFY2(title >= 0, qPrintable(dump(nodes)));
    QVERIFY2(pressed >= 0, qPrintable(dump(nodes)));
    // Each field has to come after the one before it, starting from the title: with the title at
    // 1, fields at 3, 5 and 7 pass, while 3, 7 and 5 fail at the last one. A missing field gives
    // -1 and fails the same comparison.
    qsizetype previous = title;
    for (const QString &field : fields) {
        const qsizetype at = indexOf(nodes, QAccessible::EditableText, field);
        QVERIFY2(at > previous, qPrintable(field + u": "_qs + dump(nodes)));
        previous = at;
    }
    QVERIFY2(pressed > previous, qPrintable(dump(nodes)));
    // The editor's multi-line field is its second one, while the other dialogs have a single
    // field. The loop above has already found each field, so this index can't be -1.
    const qsizetype multiLine =
        indexOf(nodes, QAccessible::EditableText, fields.size() > 1 ? fields[1] : fields[0]);
    // A text document separates its paragraphs with U+2029 where the field holds line feeds.
    QCOMPARE(QString(nodes[multiLine].text).replace(QChar(0x2029), u'\n'), content);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
