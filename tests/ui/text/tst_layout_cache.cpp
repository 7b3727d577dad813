#include "ui/text/layout_cache.h"

#include <QTest>

using ui::LayoutCache;

// Which chunk layouts a long text keeps: the ones used most recently, up to the limit.
class LayoutCacheTest : public QObject {
    Q_OBJECT

private slots:
    void dropsTheLeastRecentlyUsed();
    void keepsAllWithinTheLimit();
    void countsWhatIsHeld();
};

void LayoutCacheTest::dropsTheLeastRecentlyUsed() {
    LayoutCache cache(2);
    // Chunks 5, 1, 9 and 3 laid out in that order, then chunk 5 used again.
    std::vector<std::pair<quint64, int>> held;
    for (const int chunk : {5, 1, 9, 3})
        held.emplace_back(cache.stamp(), chunk);
    held[0].first = cache.stamp();
    QCOMPARE(cache.toDrop(held), (std::vector<int>{1, 9}));
}

void LayoutCacheTest::keepsAllWithinTheLimit() {
    LayoutCache cache(3);
    std::vector<std::pair<quint64, int>> held;
    for (const int chunk : {0, 1, 2})
        held.emplace_back(cache.stamp(), chunk);
    QVERIFY(cache.toDrop(held).empty());
}

void LayoutCacheTest::countsWhatIsHeld() {
    LayoutCache cache(2);
    QVERIFY(!cache.overfull());
    cache.added();
    cache.added();
    QVERIFY(!cache.overfull());
    cache.added();
    QVERIFY(cache.overfull());
    QCOMPARE(cache.count(), 3);
    cache.dropped();
    QVERIFY(!cache.overfull());
    cache.droppedAll();
    QCOMPARE(cache.count(), 0);
    const quint64 first = cache.stamp();
    QVERIFY(cache.stamp() > first);
}

QTEST_APPLESS_MAIN(LayoutCacheTest)
#include "tst_layout_cache.moc"
