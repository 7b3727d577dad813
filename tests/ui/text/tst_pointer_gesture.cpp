/*
 * Checks when PointerGesture takes a press for the third click of a triple click. Each row may
 * report a double click at time 1000, may add an earlier press, and then tests one press by its
 * delay and offset. The calls must come in that order, since the gesture keeps the double click
 * between them.
 */
#include "ui/text/pointer_gesture.h"

#include <QTest>

using ui::PointerGesture;

class PointerGestureTest : public QObject {
    Q_OBJECT

private slots:
    void tripleClick_data();
    void tripleClick();
};

// A press after a double click is a triple click only soon enough and near enough, and only once.
void PointerGestureTest::tripleClick_data() {
    QTest::addColumn<bool>("doubleClicked");
    QTest::addColumn<quint64>("after");
    QTest::addColumn<QPointF>("moved");
    QTest::addColumn<bool>("pressedBefore");
    QTest::addColumn<bool>("triple");
    QTest::newRow("soon and near") << true << quint64(100) << QPointF(2, 1) << false << true;
    QTest::newRow("too late") << true << quint64(400) << QPointF(0, 0) << false << false;
    // The offsets along the two axes add up to 10, the full distance, and that is already too far,
    // although the straight line is only about 7.2.
    QTest::newRow("too far") << true << quint64(100) << QPointF(6, 4) << false << false;
    QTest::newRow("no double click") << false << quint64(100) << QPointF(0, 0) << false << false;
    QTest::newRow("after a press that was the third")
        << true << quint64(100) << QPointF(0, 0) << true << false;
}

void PointerGestureTest::tripleClick() {
    QFETCH(bool, doubleClicked);
    QFETCH(quint64, after);
    QFETCH(QPointF, moved);
    QFETCH(bool, pressedBefore);
    QFETCH(bool, triple);
    // With the interval at 400, the row that presses exactly 400 later must fail: the delay has to
    // be shorter.
    constexpr quint64 interval = 400;
    constexpr qreal distance = 10;
    const QPointF at(50, 20);
    PointerGesture gesture;
    if (doubleClicked) gesture.doubleClicked(at, 1000);
    QVERIFY(gesture.isSelecting() == doubleClicked);
    // This press, 50 after the double click, is the third one and uses the double click up, so the
    // next press can't count again.
    if (pressedBefore) QVERIFY(gesture.pressIsTripleClick(at, 1050, interval, distance));
    QCOMPARE(gesture.pressIsTripleClick(at + moved, 1000 + after, interval, distance), triple);
    // Every press starts a drag that selects.
    QVERIFY(gesture.isSelecting());
}

QTEST_GUILESS_MAIN(PointerGestureTest)
#include "tst_pointer_gesture.moc"
