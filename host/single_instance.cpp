#include "single_instance.h"

#include "local_socket_address.h"
#include "logging.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace {
constexpr int waitMs = 2000;
const QString socketName = QStringLiteral("quillmere.socket");
} // namespace

SingleInstance::SingleInstance(const QString &folder)
    : m_folder(folder)
    , m_lock(folder + QStringLiteral("/quillmere.lock")) {
    // Held for the whole run, however long: only a lock whose process has gone is stale.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultFolder() {
    // Per user and private to the user (Qt makes it 0700 when it has to create it).
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

SingleInstance::Outcome SingleInstance::claim(const std::function<LaunchTokens()> &handOver) {
    constexpr int retryMs = 200;
    std::optional<LaunchTokens> tokens;
    for (int waited = 0; waited <= holderWaitMs; waited += retryMs) {
        if (m_lock.tryLock(0)) {
            if (!listen()) qCWarning(lcHost, "a later start cannot reach this window");
            return Outcome::First;
        }
        if (m_lock.error() != QLockFile::LockFailedError) {
            // No lock can be had at all (an unwritable runtime folder): run rather than refuse.
            qCWarning(lcHost, "the single-instance lock could not be taken");
            return Outcome::First;
        }
        if (!tokens) tokens = handOver ? handOver() : LaunchTokens();
        if (askToActivate(*tokens)) return Outcome::HandedOver;
        // The holder is starting and not listening yet, or closing: try again shortly.
        QThread::msleep(retryMs);
    }
    // A live holder that never answers: this start must not become a second writer.
    qCWarning(lcHost, "another copy is running but does not answer");
    return Outcome::HandedOver;
}

void SingleInstance::stopListening() {
    if (!m_server) return;
    m_server->close();
    localsocket::removeAt(m_folder, socketName);
}

bool SingleInstance::listen() {
    m_server = std::make_unique<QLocalServer>();
    // We hold the lock, so a socket file here is a killed process's leftover: listenAt replaces it.
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                // The request may arrive in parts; one that never ends its line is cut off.
                if (!peer->canReadLine() && peer->bytesAvailable() <= LaunchTokens::maxRequestLength) return;
                const QByteArray line = peer->readLine(LaunchTokens::maxRequestLength);
                if (const std::optional<LaunchTokens> tokens = LaunchTokens::fromRequest(line))
                    emit activationRequested(*tokens);
                peer->disconnectFromServer();
            });
        }
    });
    const int fd = localsocket::listenAt(m_folder, socketName);
    if (fd < 0) return false;
    if (m_server->listen(qintptr(fd))) return true;
    ::close(fd);
    return false;
}

bool SingleInstance::askToActivate(const LaunchTokens &tokens) const {
    const int fd = localsocket::connectTo(m_folder, socketName);
    if (fd < 0) return false;
    QLocalSocket socket;
    if (!socket.setSocketDescriptor(qintptr(fd))) {
        ::close(fd);
        return false;
    }
    socket.write(tokens.request());
    // Once written, the request waits in the connection for the running copy to read it.
    return socket.waitForBytesWritten(waitMs);
}
