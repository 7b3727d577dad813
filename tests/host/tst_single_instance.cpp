#include "single_instance.h"

#include <QDir>
#include <QFile>

#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(LaunchTokens)

namespace {

// The id of a process that has ended and been reaped.
pid_t goneProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// A socket file as a killed process leaves it: bound, never removed.
bool leaveSocketFile(const QString &path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()) + 1);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void secondStartHandsOver();
    void leftoversOfAKilledProcess_data();
    void leftoversOfAKilledProcess();
    void startWhileClosingWaitsForTheEnd();
    void folderPathLongerThanASocketPath_data();
    void folderPathLongerThanASocketPath();
};

void TestSingleInstance::secondStartHandsOver() {
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    QCOMPARE(first.claim(), SingleInstance::Outcome::First);
    QSignalSpy activations(&first, &SingleInstance::activationRequested);
    SingleInstance second(folder.path());
    QCOMPARE(second.claim(), SingleInstance::Outcome::HandedOver);
    QTRY_COMPARE(activations.size(), 1);
    // The socket is the user's only.
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    QCOMPARE(QFile::permissions(folder.filePath(u"quillmere.socket"_s)) & others, QFile::Permissions());
}

void TestSingleInstance::leftoversOfAKilledProcess_data() {
    QTest::addColumn<bool>("lock");
    QTest::addColumn<bool>("socket");
    QTest::newRow("lock of a gone process") << true << false;
    QTest::newRow("socket file only") << false << true;
    QTest::newRow("both") << true << true;
}

// What a killed copy leaves never blocks the next start.
void TestSingleInstance::leftoversOfAKilledProcess() {
    QFETCH(bool, lock);
    QFETCH(bool, socket);
    QTemporaryDir folder;
    if (lock) {
        QFile file(folder.filePath(u"quillmere.lock"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(goneProcess()) + "\nquillmere\n" +
                   QSysInfo::machineHostName().toUtf8() + "\n");
    }
    if (socket) QVERIFY(leaveSocketFile(folder.filePath(u"quillmere.socket"_s)));

    SingleInstance next(folder.path());
    QCOMPARE(next.claim(), SingleInstance::Outcome::First);
    // And it is reachable: a later start hands over to it.
    QSignalSpy activations(&next, &SingleInstance::activationRequested);
    SingleInstance later(folder.path());
    QCOMPARE(later.claim(), SingleInstance::Outcome::HandedOver);
    QTRY_COMPARE(activations.size(), 1);
}

// A start while the running copy closes (its window gone, a save finishing) must not hand over to
// that copy, which would only end under the user: it waits for the lock and runs.
void TestSingleInstance::startWhileClosingWaitsForTheEnd() {
    QTemporaryDir folder;
    auto closing = std::make_unique<SingleInstance>(folder.path());
    QCOMPARE(closing->claim(), SingleInstance::Outcome::First);
    QSignalSpy activations(closing.get(), &SingleInstance::activationRequested);
    closing->stopListening();
    const pid_t next = fork();
    if (next == 0) {
        SingleInstance started(folder.path());
        _exit(started.claim() == SingleInstance::Outcome::First ? 0 : 1);
    }
    // The save of the closing copy takes a while; then it ends and lets go of the lock.
    QTest::qWait(1000);
    QCOMPARE(activations.size(), 0);
    closing.reset();
    int status = -1;
    QCOMPARE(waitpid(next, &status, 0), next);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

void TestSingleInstance::folderPathLongerThanASocketPath_data() {
    QTest::addColumn<int>("length");
    // Around the limits: 104 bytes on macOS and 108 on Linux for the socket's whole path.
    QTest::newRow("fits") << 60;
    QTest::newRow("just past the limit") << 100;
    // As long as a sandboxed macOS program's runtime folder for a long user name.
    QTest::newRow("sandbox container") << 140;
    QTest::newRow("very long") << 400;
}

// A runtime folder whose path leaves no room for the socket's name in a socket address: a second
// copy, another process, must still reach the first, and only the user may use the socket.
void TestSingleInstance::folderPathLongerThanASocketPath() {
    QFETCH(int, length);
    QTemporaryDir base;
    QString folder = base.path();
    while (folder.size() < length)
        folder += u"/"_s + QString(std::min<qsizetype>(40, length - folder.size()), u'd');
    QVERIFY(QDir().mkpath(folder));
    const QString currentBefore = QDir::currentPath();

    SingleInstance first(folder);
    QCOMPARE(first.claim(), SingleInstance::Outcome::First);
    QCOMPARE(QDir::currentPath(), currentBefore);
    QSignalSpy activations(&first, &SingleInstance::activationRequested);
    const pid_t second = fork();
    if (second == 0) {
        SingleInstance started(folder);
        _exit(started.claim([] {
            return LaunchTokens{"token-1", {}};
        }) == SingleInstance::Outcome::HandedOver
                  ? 0
                  : 1);
    }
    QTRY_COMPARE(activations.size(), 1);
    QCOMPARE(activations.first().first().value<LaunchTokens>().activationToken, "token-1"_ba);
    int status = -1;
    QCOMPARE(waitpid(second, &status, 0), second);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    QCOMPARE(QFile::permissions(folder + u"/quillmere.socket"_s) & others, QFile::Permissions());
    first.stopListening();
    QVERIFY(!QFile::exists(folder + u"/quillmere.socket"_s));
    QCOMPARE(QDir::currentPath(), currentBefore);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
