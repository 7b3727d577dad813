/*
 * Replays scripted input method events into two fields and compares the text each ends up with.
 * Events go through QCoreApplication::sendEvent, so application event filters see them before the
 * field does. A commit that repeats the one that just ended a composition is expected to vanish,
 * while the other rows show what makes an equal commit count as new input.
 */
#include "ui/text/composition_echo.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A text field reduced to what an input method changes: committed text and pre-edit text.
class Field : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString preeditText MEMBER preedit)

public:
    QString text;
    // Readable by name as a property, and replaced by each input method event, so a plain commit
    // clears it.
    QString preedit;

    bool event(QEvent *event) override {
        if (event->type() != QEvent::InputMethod) return QObject::event(event);
        const auto *input = static_cast<QInputMethodEvent *>(event);
        text += input->commitString();
        preedit = input->preeditString();
        return true;
    }
};

} // namespace

class TestCompositionEcho : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first row, so one installation serves them all.
    void initTestCase() { ui::CompositionEcho::install(); }
    void echoes_data();
    void echoes();
};

// Events in order, separated by spaces: "A<한" pre-edit 한 in field A, "B=한" commit 한 into B,
// "A=한<ㄱ" commit 한 with pre-edit ㄱ, "key" a key press that reached A, "wait" more than a second.
void TestCompositionEcho::echoes_data() {
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("focus moved: the late copy in the field that gained it")
        << u"A<한 A<한ㄱ A=한<글 A=글 B=글"_s << u"한글"_s << QString();
    QTest::newRow("committed first by a button: the late copy in the same field")
        << u"A<ㄱ A<글 A=글 A=글"_s << u"글"_s << QString();
    QTest::newRow("typing syllable after syllable")
        << u"A<ㅎ A<하 A<한 A=한<ㄱ A<그 A<글 A=글"_s << u"한글"_s << QString();
    // The pre-edit steps between the two commits make the second 글 real typing.
    QTest::newRow("the same syllable typed again")
        << u"A<글 A=글 A<ㄱ A<그 A<글 A=글"_s << u"글글"_s << QString();
    QTest::newRow("a key between: new input") << u"A<글 A=글 key A=글"_s << u"글글"_s << QString();
    QTest::newRow("a commit with no composition before it") << u"A=가 B=가"_s << u"가"_s << u"가"_s;
    QTest::newRow("a different text after the commit") << u"A<글 A=글 B=말"_s << u"글"_s << u"말"_s;
    // The commit 韓 differs from the pre-edit 한, so its repeat in B is kept.
    QTest::newRow("a commit that replaced the composition") << u"A<한 A=韓 B=韓"_s << u"韓"_s << u"韓"_s;
    QTest::newRow("more than a second later") << u"A<글 A=글 wait B=글"_s << u"글"_s << u"글"_s;
    QTest::newRow("only one copy is dropped") << u"A<글 A=글 B=글 B=글"_s << u"글"_s << u"글"_s;
}

void TestCompositionEcho::echoes() {
    QFETCH(QString, events);
    QFETCH(QString, a);
    QFETCH(QString, b);
    Field fieldA;
    Field fieldB;
    // Spaces separate the steps, so a row cannot commit or compose a space.
    for (const QString &step : events.split(u' ')) {
        if (step == u"wait") {
            QTest::qWait(1100);
            continue;
        }
        if (step == u"key") {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
            // The field adds nothing for a key press, so the "a" never shows in the expected text.
            QCoreApplication::sendEvent(&fieldA, &key);
            continue;
        }
        Field &field = step.startsWith(u'A') ? fieldA : fieldB;
        const QString rest = step.mid(1);
        QString commit;
        QString preedit;
        if (rest.startsWith(u'<')) {
            preedit = rest.mid(1);
        } else {
            // For "=한<ㄱ" the part before "<" is the commit 한 and the part after it the pre-edit ㄱ;
            // "=글" has no "<" and leaves the pre-edit empty.
            commit = rest.mid(1).section(u'<', 0, 0);
            preedit = rest.mid(1).section(u'<', 1);
        }
        QInputMethodEvent event(preedit, {});
        event.setCommitString(commit);
        QCoreApplication::sendEvent(&field, &event);
    }
    QCOMPARE(fieldA.text, a);
    QCOMPARE(fieldB.text, b);
}

QTEST_MAIN(TestCompositionEcho)
#include "tst_composition_echo.moc"
