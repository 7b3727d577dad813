#pragma once

#include "launch_tokens.h"

#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

// One running copy per user. The first start holds a lock in the user's runtime folder for as
// long as it runs and listens on a local socket beside it; a second start finds the lock held,
// asks the first over the socket to bring its window to the front, and ends. A lock or socket
// left by a killed process never blocks a start: the lock names its process, and a lock whose
// process is gone is taken over.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // folder: where the lock and the socket live (the user's runtime folder in the program).
    explicit SingleInstance(const QString &folder);
    ~SingleInstance() override;

    static QString defaultFolder();

    enum class Outcome {
        First,     // this process is the one that runs; activationRequested() tells of later starts
        HandedOver // another copy runs and was asked to come to the front: end this one
    };
    // Takes the lock, or hands over to the copy that holds it, passing on the tokens that
    // `handOver` gives (asked once, and only when there is a copy to hand over to) with the request.
    // A holder that does not answer is waited for (it is starting, or closing and finishing a save)
    // up to `holderWait`; one that still holds the lock then is left to run alone.
    Outcome claim(const std::function<LaunchTokens()> &handOver = {});

    // The window has closed and the process ends once a save under way has finished: later starts
    // wait for the lock rather than hand over to a copy that is about to end. The lock is kept
    // until the process ends, so that the save under way stays the only writer.
    void stopListening();

    // The longest a closing copy finishes its save, with some room.
    static constexpr int holderWaitMs = 12000;

signals:
    // A later start asks for the window, with what its launcher gave it.
    void activationRequested(const LaunchTokens &tokens);

private:
    bool listen();
    bool askToActivate(const LaunchTokens &tokens) const;

    QString m_folder;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
};
