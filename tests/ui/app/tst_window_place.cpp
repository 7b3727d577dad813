/*
 * Checks which frame the main window opens with and which frame is remembered for the next start.
 * The fit and toKeep tables call static functions with plain rectangles, so they need no real
 * screen or window system. The test between them goes through a real settings file: it opens with
 * nothing kept, keeps a window's frame, reads it back through a second object and then damages the
 * file.
 */
#include "ui/app/window_place.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;

using ui::WindowPlace;

Q_DECLARE_METATYPE(std::optional<QRect>)

class TestWindowPlace : public QObject {
    Q_OBJECT

private slots:
    void fit_data();
    void fit();
    void keptBetweenStarts();
    void toKeep_data();
    void toKeep();
};

void TestWindowPlace::fit_data() {
    QTest::addColumn<std::optional<QRect>>("kept");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("frame");
    const QRect laptop(0, 0, 1440, 900);
    // Starts at x 1440, where the laptop screen ends, so the two lie side by side without
    // overlapping.
    const QRect right(1440, 0, 1920, 1080);
    // The default size is centred: (1440 - 1024) / 2 = 208 and (900 - 768) / 2 = 66.
    QTest::newRow("first start: centred on the primary screen")
        << std::optional<QRect>() << QList<QRect>{laptop, right} << QRect(208, 66, 1024, 768);
    QTest::newRow("kept frame on the second screen")
        << std::optional<QRect>(QRect(1600, 100, 900, 700)) << QList<QRect>{laptop, right}
        << QRect(1600, 100, 900, 700);
    QTest::newRow("second screen gone: back on the primary")
        << std::optional<QRect>(QRect(1600, 100, 900, 700)) << QList<QRect>{laptop}
        << QRect(208, 66, 1024, 768);
    // The frame would end at x 1300 + 1024 = 2324, far past 1440, but a strip 140 wide is still on
    // the screen. It therefore keeps its size and moves left to 1440 - 1024 = 416, while y stays
    // at 50 because 50 + 768 still fits in 900.
    QTest::newRow("mostly off the right edge: moved inside")
        << std::optional<QRect>(QRect(1300, 50, 1024, 768)) << QList<QRect>{laptop}
        << QRect(416, 50, 1024, 768);
    QTest::newRow("larger than the screen now: shrunk to it")
        << std::optional<QRect>(QRect(0, 0, 2400, 1300)) << QList<QRect>{laptop} << laptop;
    // A frame 768 high that starts at y -900 ends above y 0, so no part of it could be grabbed and
    // the kept place is dropped.
    QTest::newRow("title bar above the screen: default") << std::optional<QRect>(QRect(100, -900, 1024, 768))
                                                         << QList<QRect>{laptop} << QRect(208, 66, 1024, 768);
    // Only y changes, from 0 to 32, where the usable area begins; x 10 is already inside.
    QTest::newRow("screen with an offset (panel on top)")
        << std::optional<QRect>(QRect(10, 0, 800, 600)) << QList<QRect>{QRect(0, 32, 1440, 868)}
        << QRect(10, 32, 800, 600);
    QTest::newRow("default larger than a small screen")
        << std::optional<QRect>() << QList<QRect>{QRect(0, 0, 800, 600)} << QRect(0, 0, 800, 600);
}

void TestWindowPlace::fit() {
    QFETCH(std::optional<QRect>, kept);
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, frame);
    QCOMPARE(WindowPlace::fit(kept, screens, QSize(1024, 768)), frame);
}

// The frame goes to its own file and comes back at the next start; the notes' file beside it is
// never touched.
void TestWindowPlace::keptBetweenStarts() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString notesFile = folder.filePath(u"preferences.json"_s);
    {
        QFile notes(notesFile);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write(R"({"quillmere.schema1":"{}"})");
    }
    // Read after the block above has closed the file, so the test's own write is not taken for a
    // later change.
    const QDateTime notesWritten = QFileInfo(notesFile).lastModified();
    const WindowPlace place(folder.filePath(u"window.ini"_s));
    const QList<QRect> screens{QRect(0, 0, 1280, 1024)};
    QCOMPARE(place.frameToOpen(screens, QSize(1024, 768)), QRect(128, 128, 1024, 768));

    QWindow window;
    window.setGeometry(40, 60, 700, 500);
    place.keep(window);
    // A second object stands for the next start: it can know the frame only from the file.
    QCOMPARE(WindowPlace(folder.filePath(u"window.ini"_s)).frameToOpen(screens, QSize(1024, 768)),
             QRect(40, 60, 700, 500));
    QCOMPARE(QFileInfo(notesFile).lastModified(), notesWritten);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
             (QStringList{u"preferences.json"_s, u"window.ini"_s}));

    // A damaged file counts as none.
    QFile damaged(folder.filePath(u"window.ini"_s));
    QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("[window]\nframe=not a rectangle\n");
    // Closing flushes the text to disk before the file is read again.
    damaged.close();
    // The object that kept the frame is asked again, so an answer remembered in memory would fail
    // here.
    QCOMPARE(place.frameToOpen(screens, QSize(1024, 768)), QRect(128, 128, 1024, 768));
}

void TestWindowPlace::toKeep_data() {
    QTest::addColumn<std::optional<QRect>>("kept");
    QTest::addColumn<bool>("positionKnown");
    QTest::addColumn<QRect>("frame");
    const QRect current(0, 0, 900, 700);
    QTest::newRow("X11: the frame as it is")
        << std::optional<QRect>(QRect(300, 200, 800, 600)) << true << current;
    // Position and size come from different frames: 300, 200 from the kept one and 900 x 700 from
    // the current one.
    QTest::newRow("Wayland: the new size at the place kept under X11")
        << std::optional<QRect>(QRect(300, 200, 800, 600)) << false << QRect(300, 200, 900, 700);
    // Centred for the new size: (1440 - 900) / 2 = 270 and (900 - 700) / 2 = 100.
    QTest::newRow("Wayland, nothing kept: the new size at the default place")
        << std::optional<QRect>() << false << QRect(270, 100, 900, 700);
}

// Under Wayland the window's position always reads as the origin: keeping it would move the window
// to the screen's corner at the next start in an X11 session.
void TestWindowPlace::toKeep() {
    QFETCH(std::optional<QRect>, kept);
    QFETCH(bool, positionKnown);
    QFETCH(QRect, frame);
    const QList<QRect> screens{QRect(0, 0, 1440, 900)};
    QCOMPARE(WindowPlace::toKeep(kept, QRect(0, 0, 900, 700), positionKnown, screens), frame);
}

// QWindow needs a GUI application object, which the guiless main would not create.
QTEST_MAIN(TestWindowPlace)
#include "tst_window_place.moc"
