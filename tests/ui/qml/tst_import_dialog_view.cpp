/*
 * Drives the JSON import view with clicks, keys and pastes, and compares what is on screen with
 * the state of its controller. A test builds an ImportOnScreen, waits for isOpen(), then acts
 * through the harness. An import whose text passes the reader stays pending in the gate until the
 * test releases it, so the busy state lasts as long as the checks need. Refuse brings the dialog
 * back to idle with its text and an error, while Accept closes it.
 */
#include "answer_gate.h"
#include "dialog_on_screen.h"
#include "qml_harness.h"

#include "note_fixtures.h"
#include "notes/notes.h"
#include "ui/dialogs/import_dialog.h"

#include <QAccessible>
#include <QTest>

using namespace Qt::StringLiterals;

using testsupport::AnswerGate;
using uitest::QmlHarness;

namespace {

// The import view on screen, with its controller and an import callback that waits for the test.
struct ImportOnScreen : uitest::DialogOnScreen<ui::ImportDialog> {
    ImportOnScreen() {
        // The parsed notes are ignored, since these tests look only at when the callback runs and
        // what it answers. The lambda keeps this, so the object must stay where it was built.
        dialog = std::make_unique<ui::ImportDialog>([this](notes::NoteList) { return gate.wait(); });
        show(u"ImportDialogView"_s);
    }

    void pasteIntoField(const QString &text) {
        // Selecting all first makes the paste replace whatever an earlier step left in the field.
        harness.click(item("import-json"));
        harness.key(Qt::Key_A, Qt::ControlModifier);
        harness.paste(text);
    }
};

// Produced by the real exporter, so the reader accepts it and the import reaches the gate.
QString smallDocument() {
    return notes::exportNotesJson({fixtures::makeNote(u"a"_s, u"회의"_s, 1, u"자료 검토"_s),
                                   fixtures::makeNote(u"b"_s, u"장보기"_s, 2, u"우유"_s)});
}

} // namespace

class ImportDialogViewTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function, because Qt Test drops the patterns when a test function
    // ends. The pattern matches any text, so one QML warning fails the test.
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    void opensWithoutFocusOnTheField();
    void readerMessagesShowInline();
    void importingDisablesEverything();
    void escapeNeverClosesAndBackOnlyWhenIdle();
    void controlsHaveAccessibleNames();
};

void ImportDialogViewTest::opensWithoutFocusOnTheField() {
    ImportOnScreen screen;
    QVERIFY(screen.view);
    QTRY_VERIFY(screen.isOpen());
    QQuickItem *field = screen.item("import-json");
    QVERIFY(!field->hasActiveFocus());
    const QStringList texts = screen.texts();
    for (const QString &shown :
         {u"JSON 가져오기"_s,
          u"기존 메모와 합칩니다. 같은 ID는 수정 시각이 더 최신인 메모를 사용하고, 시각이 같으면 기존 메모를 "
          u"유지합니다. JSON은 최대 2 MiB, 전체 메모는 최대 1,000개입니다."_s,
          u"JSON 붙여넣기"_s, u"가져오기"_s, u"취소"_s})
        QVERIFY2(texts.contains(shown), qPrintable(shown));
    // The field shows no counter.
    for (const QString &text : texts)
        QVERIFY2(!text.endsWith(u"/2097152"_s), qPrintable(text));
    const QQuickItem *owner = screen.field("import-json");
    QVERIFY(owner);
    QCOMPARE(owner->property("limit").toInt(), ui::ImportDialog::textLimitCharacters);
}

void ImportDialogViewTest::readerMessagesShowInline() {
    ImportOnScreen screen;
    QTRY_VERIFY(screen.isOpen());
    screen.harness.click(screen.item("confirm-import"));
    QVERIFY(screen.texts().contains(QString::fromUtf16(notes::messages::invalidJson)));

    screen.pasteIntoField(u"[]"_s);
    screen.harness.click(screen.item("confirm-import"));
    const QStringList texts = screen.texts();
    QVERIFY(texts.contains(QString::fromUtf16(notes::messages::wrongRoot)));
    QVERIFY(!texts.contains(QString::fromUtf16(notes::messages::invalidJson)));
    // Both the empty text and "[]" were turned down before the import callback was reached.
    QCOMPARE(screen.gate.calls(), 0);
    QCOMPARE(screen.item("import-json")->property("text").toString(), u"[]"_s);
}

void ImportDialogViewTest::importingDisablesEverything() {
    ImportOnScreen screen;
    QTRY_VERIFY(screen.isOpen());
    const QString document = smallDocument();
    screen.pasteIntoField(document);
    QCOMPARE(screen.dialog->text(), document);
    QCOMPARE(screen.item("confirm-import")->property("text").toString(), u"가져오기"_s);
    screen.harness.click(screen.item("confirm-import"));
    QTRY_VERIFY(screen.dialog->busy());
    QVERIFY(!screen.item("import-json")->isEnabled());
    QVERIFY(!screen.item("confirm-import")->isEnabled());
    QCOMPARE(screen.item("confirm-import")->property("text").toString(), u"저장 중..."_s);
    // A click on the disabled button must not start a second import, so the count stays at 1.
    screen.harness.click(screen.item("confirm-import"));
    QCOMPARE(screen.gate.calls(), 1);

    screen.gate.release(AnswerGate::Refuse);
    QTRY_VERIFY(!screen.dialog->busy());
    QCOMPARE(screen.item("confirm-import")->property("text").toString(), u"가져오기"_s);
    QVERIFY(screen.item("import-json")->isEnabled());
    QCOMPARE(screen.item("import-json")->property("text").toString(), document);
    QVERIFY(screen.texts().contains(screen.dialog->error()));
    QVERIFY(!screen.dialog->error().isEmpty());

    screen.harness.click(screen.item("confirm-import"));
    QTRY_COMPARE(screen.gate.calls(), 2);
    // Retrying has to take the old message away. An empty error passes by itself, even if some
    // item on screen has empty text.
    QVERIFY(!screen.texts().contains(screen.dialog->error()) || screen.dialog->error().isEmpty());
    screen.gate.release(AnswerGate::Accept);
    QTRY_VERIFY(!screen.view->property("visible").toBool());
    QVERIFY(!screen.dialog->isOpen());
}

void ImportDialogViewTest::escapeNeverClosesAndBackOnlyWhenIdle() {
    ImportOnScreen screen;
    QTRY_VERIFY(screen.isOpen());
    screen.pasteIntoField(smallDocument());
    screen.harness.key(Qt::Key_Escape);
    // There is no event to wait for when nothing should happen, so a wrong close gets 50 ms to
    // show itself.
    QTest::qWait(50);
    QVERIFY(screen.isOpen());

    screen.harness.click(screen.item("confirm-import"));
    QTRY_VERIFY(screen.dialog->busy());
    screen.harness.key(Qt::Key_Escape);
    screen.harness.key(Qt::Key_Back);
    QTest::qWait(50);
    QVERIFY(screen.isOpen());
    QVERIFY(screen.dialog->isOpen() && screen.dialog->busy());

    screen.gate.release(AnswerGate::Refuse);
    QTRY_VERIFY(!screen.dialog->busy());
    // The field was disabled during the import and a disabled item cannot hold active focus. The
    // key goes to the focused item, so focus is put back first.
    screen.item("import-json")->forceActiveFocus();
    screen.harness.key(Qt::Key_Back);
    QTRY_VERIFY(!screen.view->property("visible").toBool());
    QVERIFY(!screen.dialog->isOpen());
}

void ImportDialogViewTest::controlsHaveAccessibleNames() {
    ImportOnScreen screen;
    QTRY_VERIFY(screen.isOpen());
    const QList<QPair<const char *, QString>> expected = {
        {"import-json", u"JSON 붙여넣기"_s},
        {"confirm-import", u"가져오기"_s},
    };
    for (const auto &[id, name] : expected) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(screen.item(id));
        QVERIFY2(accessible, id);
        QCOMPARE(accessible->text(QAccessible::Name), name);
    }
}

QTEST_MAIN(ImportDialogViewTest)
#include "tst_import_dialog_view.moc"
