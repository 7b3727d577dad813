#include "single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>

namespace {
constexpr char activate[] = "activate\n";
constexpr int waitMs = 2000;
} // namespace

SingleInstance::SingleInstance(const QString &folder)
    : _socketPath(folder + QStringLiteral("/quillmere.socket"))
    , _lock(folder + QStringLiteral("/quillmere.lock")) {
    // Held for the whole run, however long: only a lock whose process has gone is stale.
    _lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultFolder() {
    // Per user and private to the user (Qt makes it 0700 when it has to create it).
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

SingleInstance::Outcome SingleInstance::claim() {
    constexpr int retryMs = 200;
    for (int waited = 0; waited <= holderWaitMs; waited += retryMs) {
        if (_lock.tryLock(0)) {
            if (!listen())
                std::fprintf(stderr, "quillmere: a later start cannot reach this window (%s)\n",
                             qPrintable(_server->errorString()));
            return Outcome::First;
        }
        if (_lock.error() != QLockFile::LockFailedError) {
            // No lock can be had at all (an unwritable runtime folder): run rather than refuse.
            std::fprintf(stderr, "quillmere: the single-instance lock could not be taken\n");
            return Outcome::First;
        }
        if (askToActivate()) return Outcome::HandedOver;
        // The holder is starting and not listening yet, or closing: try again shortly.
        QThread::msleep(retryMs);
    }
    // A live holder that never answers: this start must not become a second writer.
    std::fprintf(stderr, "quillmere: another copy is running but does not answer\n");
    return Outcome::HandedOver;
}

void SingleInstance::stopListening() {
    if (!_server) return;
    _server->close();
    QLocalServer::removeServer(_socketPath);
}

bool SingleInstance::listen() {
    _server = std::make_unique<QLocalServer>();
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file here is a killed process's leftover.
    QLocalServer::removeServer(_socketPath);
    connect(_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = _server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->canReadLine() && peer->readLine() == activate) emit activationRequested();
                peer->disconnectFromServer();
            });
        }
    });
    return _server->listen(_socketPath);
}

bool SingleInstance::askToActivate() const {
    QLocalSocket socket;
    socket.connectToServer(_socketPath);
    if (!socket.waitForConnected(waitMs)) return false;
    socket.write(activate);
    // Once written, the request waits in the connection for the running copy to read it.
    return socket.waitForBytesWritten(waitMs);
}
