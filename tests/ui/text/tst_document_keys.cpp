/*
 * Checks which key presses the long-text view's table answers, and which presses count as typed
 * text. The lookup is tested with single combinations, in editable and read-only texts, and then
 * by walking the whole table to prove that its entries do not overlap. Key events are built by
 * hand and passed straight to the functions, so no widget or focus is involved. Lookup events
 * carry only key and modifiers, while the typed-text rows also set the text a keyboard would
 * deliver.
 */
#include "ui/text/document_keys.h"

#include <QKeyEvent>
#include <QTest>

using ui::DocumentKey;
using ui::KeyAction;

// QTest keeps column values as QVariant, so the enum must be a known metatype before a row can
// hold it.
Q_DECLARE_METATYPE(KeyAction)

namespace {

QKeyEvent press(QKeyCombination combination) {
    return QKeyEvent(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
}

// Gives a failed lookup a readable message; a null key, meaning nothing was found, must be handled
// before it is read.
QString describe(const DocumentKey *key) {
    if (!key) return QStringLiteral("none");
    return QStringLiteral("action %1%2").arg(int(key->action)).arg(key->selects ? " selecting" : "");
}

} // namespace

// The one table that both the key presses and the window's shortcut check of the long-text view
// read.
class DocumentKeysTest : public QObject {
    Q_OBJECT

private slots:
    void keyFor_data();
    void keyFor();
    void noCombinationIsListedTwice();
    void typesText_data();
    void typesText();
};

void DocumentKeysTest::keyFor_data() {
    QTest::addColumn<QKeyCombination>("combination");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("found");
    QTest::addColumn<KeyAction>("action");
    QTest::addColumn<bool>("selects");

    const auto ctrl = Qt::ControlModifier;
    const auto shift = Qt::ShiftModifier;
    const auto row = [](const char *name, QKeyCombination combination, bool readOnly, KeyAction action,
                        bool selects = false) {
        QTest::newRow(name) << combination << readOnly << true << action << selects;
    };
    // The action and selects values only fill their columns: keyFor() returns before comparing
    // them when no key is found.
    const auto refused = [](const char *name, QKeyCombination combination, bool readOnly) {
        QTest::newRow(name) << combination << readOnly << false << KeyAction::SelectAll << false;
    };
    row("Ctrl+A", ctrl | Qt::Key_A, false, KeyAction::SelectAll);
    row("Ctrl+A, read-only", ctrl | Qt::Key_A, true, KeyAction::SelectAll);
    row("Ctrl+C, read-only", ctrl | Qt::Key_C, true, KeyAction::Copy);
    row("Right", QKeyCombination(Qt::Key_Right), false, KeyAction::MoveToNextChar);
    // Shift extends the selection here but not for Backspace or Enter below, where the same action
    // is expected with selects false.
    row("Shift+Right, read-only", shift | Qt::Key_Right, true, KeyAction::MoveToNextChar, true);
    row("Ctrl+Left", ctrl | Qt::Key_Left, false, KeyAction::MoveToPreviousWord);
    row("Shift+Down", shift | Qt::Key_Down, false, KeyAction::MoveToNextLine, true);
    row("Page Up, read-only", QKeyCombination(Qt::Key_PageUp), true, KeyAction::MoveToPreviousPage);
    row("Shift+End", shift | Qt::Key_End, false, KeyAction::MoveToEndOfLine, true);
    row("Ctrl+Home", ctrl | Qt::Key_Home, false, KeyAction::MoveToStartOfDocument);
    row("Backspace", QKeyCombination(Qt::Key_Backspace), false, KeyAction::Backspace);
    row("Shift+Backspace", shift | Qt::Key_Backspace, false, KeyAction::Backspace);
    row("Ctrl+Backspace", ctrl | Qt::Key_Backspace, false, KeyAction::DeleteStartOfWord);
    row("Delete", QKeyCombination(Qt::Key_Delete), false, KeyAction::Delete);
    row("Ctrl+Delete", ctrl | Qt::Key_Delete, false, KeyAction::DeleteEndOfWord);
    row("Enter", QKeyCombination(Qt::Key_Return), false, KeyAction::BreakLine);
    row("Shift+Enter", shift | Qt::Key_Return, false, KeyAction::BreakLine);
    // The main and keypad Enter keys have different Qt key codes, so each needs its own row.
    row("keypad Enter", QKeyCombination(Qt::Key_Enter), false, KeyAction::BreakLine);
    row("Ctrl+Z", ctrl | Qt::Key_Z, false, KeyAction::Undo);
    row("Ctrl+X", ctrl | Qt::Key_X, false, KeyAction::Cut);
    row("Ctrl+V", ctrl | Qt::Key_V, false, KeyAction::Paste);
    // A read-only text takes no key that would change it: they go on to the window's shortcuts.
    refused("Ctrl+V, read-only", ctrl | Qt::Key_V, true);
    refused("Ctrl+X, read-only", ctrl | Qt::Key_X, true);
    refused("Ctrl+Z, read-only", ctrl | Qt::Key_Z, true);
    refused("Backspace, read-only", QKeyCombination(Qt::Key_Backspace), true);
    refused("Delete, read-only", QKeyCombination(Qt::Key_Delete), true);
    refused("Enter, read-only", QKeyCombination(Qt::Key_Return), true);
    // Keys that are not the text's: the window's shortcuts and focus keys.
    refused("Ctrl+S", ctrl | Qt::Key_S, false);
    refused("Escape", QKeyCombination(Qt::Key_Escape), false);
    refused("Tab", QKeyCombination(Qt::Key_Tab), false);
    refused("a letter", QKeyCombination(Qt::Key_A), false);
}

void DocumentKeysTest::keyFor() {
    QFETCH(QKeyCombination, combination);
    QFETCH(bool, readOnly);
    QFETCH(bool, found);
    QFETCH(KeyAction, action);
    QFETCH(bool, selects);

    const QKeyEvent event = press(combination);
    const DocumentKey *key = ui::documentKeyFor(&event, readOnly);
    // Fails both when an expected key is missing and when a refused one is found, so a null key
    // after this line is the expected result.
    QVERIFY2(bool(key) == found, qPrintable(describe(key)));
    if (!key) return;
    QCOMPARE(key->action, action);
    QCOMPARE(key->selects, selects);
}

// Every combination the platform gives a key of the table is matched by that key alone: a
// combination matched by two keys would do whatever the first of them does, wherever it is asked.
void DocumentKeysTest::noCombinationIsListedTwice() {
    int combinations = 0;
    for (const DocumentKey &key : ui::documentKeys()) {
        QList<QKeyCombination> pressed;
        // UnknownKey marks an entry matched by its own key code, alone or with Shift, so both
        // forms are tried. Other entries are expanded to the bindings the current platform has for
        // the standard key, which can be several or none.
        if (key.standard == QKeySequence::UnknownKey) {
            pressed = {QKeyCombination(Qt::Key(key.key)), Qt::ShiftModifier | Qt::Key(key.key)};
        } else {
            for (const QKeySequence &sequence : QKeySequence::keyBindings(key.standard))
                pressed.append(sequence[0]);
        }
        for (const QKeyCombination combination : pressed) {
            ++combinations;
            const QKeyEvent event = press(combination);
            for (const DocumentKey &other : ui::documentKeys()) {
                // Entries are told apart by address, which relies on documentKeys() giving the
                // same objects at each call.
                if (&other == &key) continue;
                // Spells out the matching rule instead of asking documentKeyFor(), which returns a
                // single entry and so could not reveal a second match. For plain keys, clearing
                // the Shift bit must leave no modifier: Shift+Return matches an entry for Return,
                // Ctrl+Return does not.
                const bool same = other.standard == QKeySequence::UnknownKey
                                      ? event.key() == other.key && !(event.modifiers() & ~Qt::ShiftModifier)
                                      : event.matches(other.standard);
                QVERIFY2(!same, qPrintable(QKeySequence(combination).toString() +
                                           QStringLiteral(" is listed twice")));
            }
            // The lookup must return this very entry, not merely one with an equal action.
            QCOMPARE(ui::documentKeyFor(&event, false), &key);
        }
    }
    // Keeps the loops from passing without testing anything: an empty table gives 0 > 0 and fails,
    // as does a platform that supplies too few bindings.
    QVERIFY(combinations > int(ui::documentKeys().size()));
}

void DocumentKeysTest::typesText_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("types");
    const auto none = Qt::KeyboardModifiers();
    QTest::newRow("a letter") << int(Qt::Key_A) << none << QStringLiteral("a") << true;
    QTest::newRow("Shift and a letter")
        << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ShiftModifier) << QStringLiteral("A") << true;
    // The keypad and group switch modifiers tell where a character came from, so they must not
    // block typing as Ctrl and Alt do.
    QTest::newRow("a keypad digit") << int(Qt::Key_5) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                    << QStringLiteral("5") << true;
    QTest::newRow("a second keyboard group")
        << int(Qt::Key_At) << Qt::KeyboardModifiers(Qt::GroupSwitchModifier) << QStringLiteral("@") << true;
    // The key code is unknown here, so the answer has to come from the text.
    QTest::newRow("a Hangul syllable") << int(Qt::Key_unknown) << none << QStringLiteral("한") << true;
    // With Ctrl held the text is a control character, not the letter.
    QTest::newRow("Ctrl and a letter")
        << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ControlModifier) << QStringLiteral("\x01") << false;
    // The text is an ordinary printable "a", so here only the modifier can rule it out.
    QTest::newRow("Alt and a letter")
        << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::AltModifier) << QStringLiteral("a") << false;
    // Tab, Enter and Escape do carry text, but it is a control character, so a test for non-empty
    // text alone would wrongly accept them.
    QTest::newRow("Tab") << int(Qt::Key_Tab) << none << QStringLiteral("\t") << false;
    QTest::newRow("Enter") << int(Qt::Key_Return) << none << QStringLiteral("\r") << false;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << none << QStringLiteral("\x1b") << false;
    QTest::newRow("no text") << int(Qt::Key_Shift) << none << QString() << false;
}

void DocumentKeysTest::typesText() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    QFETCH(bool, types);
    const QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QCOMPARE(ui::typesText(&event), types);
}

// The main made here creates the application object first, which the platform's key bindings are
// read through.
QTEST_MAIN(DocumentKeysTest)
#include "tst_document_keys.moc"
