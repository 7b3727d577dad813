// What a later start hands to the running copy, and the X11 messages made from it.

#include "launch_tokens.h"
#include "single_instance.h"
#include "window_activation.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks the path of launch tokens from a second SingleInstance to the first, the parsing of the
// request line that carries them, and the time and message derived from an X11 startup id. The
// hand-over tests run two instances over one temporary folder in the same process, while the
// others call the parsing functions directly with table rows. The metatype declarations let
// LaunchTokens and its optional serve as table columns, and let the tokens be taken out of the
// recorded signal argument.
Q_DECLARE_METATYPE(LaunchTokens)
Q_DECLARE_METATYPE(std::optional<LaunchTokens>)

class TestLaunchTokens : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs slots by name: the one ending in _data fills a table, then its partner runs
    // once for each row. A renamed slot needs its partner renamed too.
    void handedOverWhole_data();
    void handedOverWhole();
    void requestLines_data();
    void requestLines();
    void startupIds_data();
    void startupIds();
    void handOverAsksForTokensOnlyWhenHandingOver();
};

// Each token is judged by itself, so an unusable one arrives empty while the other still gets
// through: "two words" with "id" arrives as an empty token with "id". The length limit is 1024
// bytes for each token, tested from both sides with 1024 and 1025.
void TestLaunchTokens::handedOverWhole_data() {
    QTest::addColumn<LaunchTokens>("sent");
    QTest::addColumn<LaunchTokens>("received");
    QTest::newRow("none") << LaunchTokens{} << LaunchTokens{};
    QTest::newRow("Wayland token") << LaunchTokens{"3f2a-b1c9_0", {}} << LaunchTokens{"3f2a-b1c9_0", {}};
    QTest::newRow("X11 startup id") << LaunchTokens{{}, "launcher-12-host-quillmere-0_TIME4294967"}
                                    << LaunchTokens{{}, "launcher-12-host-quillmere-0_TIME4294967"};
    QTest::newRow("both, as some launchers give them")
        << LaunchTokens{"abc", "abc"} << LaunchTokens{"abc", "abc"};
    // Percent signs, equals signs and pluses must come back as they went.
    QTest::newRow("characters of the encoding itself")
        << LaunchTokens{"a%20b=c+d", {}} << LaunchTokens{"a%20b=c+d", {}};
    QTest::newRow("a space would split the request: dropped")
        << LaunchTokens{"two words", "id"} << LaunchTokens{{}, "id"};
    // A line feed ends a request, so sent as it is, this token would cut the line short and leave
    // "activate" behind as a second one.
    QTest::newRow("a line feed: dropped") << LaunchTokens{"a\nactivate", {}} << LaunchTokens{};
    QTest::newRow("bytes outside ASCII: dropped") << LaunchTokens{"t\xc3\xa9", {}} << LaunchTokens{};
    QTest::newRow("longer than any launcher makes: dropped")
        << LaunchTokens{QByteArray(1025, 'a'), {}} << LaunchTokens{};
    QTest::newRow("the longest kept") << LaunchTokens{QByteArray(1024, 'a'), QByteArray(1024, 'b')}
                                      << LaunchTokens{QByteArray(1024, 'a'), QByteArray(1024, 'b')};
}

// Through the real socket: the running copy gets exactly what the later start had.
void TestLaunchTokens::handedOverWhole() {
    QFETCH(LaunchTokens, sent);
    QFETCH(LaunchTokens, received);
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    QCOMPARE(first.claim(), SingleInstance::Outcome::First);
    QSignalSpy activations(&first, &SingleInstance::activationRequested);
    // The first instance must still be alive here, since its hold on the same folder is what makes
    // this claim a hand-over.
    SingleInstance second(folder.path());
    QCOMPARE(second.claim([sent] { return sent; }), SingleInstance::Outcome::HandedOver);
    // The request arrives through the event loop, which this macro keeps running while it waits.
    // On a timeout it leaves the test, so the next line never reads an empty list.
    QTRY_COMPARE(activations.size(), 1);
    QCOMPARE(activations.first().first().value<LaunchTokens>(), received);
}

// An empty optional means the line is no request at all; an optional holding empty tokens means a
// valid request that brought none.
void TestLaunchTokens::requestLines_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<std::optional<LaunchTokens>>("tokens");
    // What earlier versions of the program sent.
    QTest::newRow("bare request") << "activate\n"_ba << std::optional<LaunchTokens>(LaunchTokens{});
    QTest::newRow("unknown names are ignored")
        << "activate colour=blue xdg-activation=t\n"_ba << std::optional<LaunchTokens>(LaunchTokens{"t", {}});
    QTest::newRow("a word without a value")
        << "activate xdg-activation\n"_ba << std::optional<LaunchTokens>(LaunchTokens{});
    QTest::newRow("empty value") << "activate startup-id=\n"_ba
                                 << std::optional<LaunchTokens>(LaunchTokens{});
    QTest::newRow("not a request") << "quit\n"_ba << std::optional<LaunchTokens>();
    QTest::newRow("request word only as a prefix") << "activated\n"_ba << std::optional<LaunchTokens>();
    QTest::newRow("no line end") << "activate"_ba << std::optional<LaunchTokens>();
    // The name x is unknown and would otherwise be ignored, so only the length, 5012 bytes in all,
    // can cause the refusal.
    QTest::newRow("over the length") << "activate x=" + QByteArray(5000, 'a') + "\n"
                                     << std::optional<LaunchTokens>();
}

void TestLaunchTokens::requestLines() {
    QFETCH(QByteArray, line);
    QFETCH(std::optional<LaunchTokens>, tokens);
    QCOMPARE(LaunchTokens::fromRequest(line), tokens);
}

// A time of 0 stands for an id that gives none. The digits count only when they run to the end of
// the id, so "x_TIME12-more" gives 0, not 12.
void TestLaunchTokens::startupIds_data() {
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<quint32>("time");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("launcher's usual form") << "panel-1234-host-quillmere-0_TIME56789"_ba << quint32(56789)
                                           << "remove: ID=panel-1234-host-quillmere-0_TIME56789"_ba;
    QTest::newRow("no time") << "abc-def"_ba << quint32(0) << "remove: ID=abc-def"_ba;
    QTest::newRow("time not at the end") << "x_TIME12-more"_ba << quint32(0) << "remove: ID=x_TIME12-more"_ba;
    // 4294967295 is the highest value a quint32 holds, so parsing through a signed 32-bit integer
    // would fail this row.
    QTest::newRow("largest X time") << "x_TIME4294967295"_ba << quint32(4294967295u)
                                    << "remove: ID=x_TIME4294967295"_ba;
    QTest::newRow("quotes and backslashes escaped")
        << R"(a"b\c)"_ba << quint32(0) << R"(remove: ID=a\"b\\c)"_ba;
}

void TestLaunchTokens::startupIds() {
    QFETCH(QByteArray, id);
    QFETCH(quint32, time);
    QFETCH(QByteArray, message);
    QCOMPARE(launchTime(id), time);
    QCOMPARE(startupCompleteMessage(id), message);
}

// Asking the compositor for a token takes a round trip: a start that runs does not ask.
void TestLaunchTokens::handOverAsksForTokensOnlyWhenHandingOver() {
    QTemporaryDir folder;
    int asked = 0;
    // Captures the counter by reference, so both claims below add to the same total even if the
    // callable is copied.
    const auto count = [&asked] {
        ++asked;
        return LaunchTokens{};
    };
    SingleInstance first(folder.path());
    QCOMPARE(first.claim(count), SingleInstance::Outcome::First);
    QCOMPARE(asked, 0);
    SingleInstance second(folder.path());
    QCOMPARE(second.claim(count), SingleInstance::Outcome::HandedOver);
    // Exactly one call in total: the first claim was given the same callable and left it unused.
    QCOMPARE(asked, 1);
}

// Runs with a QCoreApplication, so the tests get an event loop for the sockets without needing a
// display.
QTEST_GUILESS_MAIN(TestLaunchTokens)
#include "tst_launch_tokens.moc"
