#include "single_instance.h"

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

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
