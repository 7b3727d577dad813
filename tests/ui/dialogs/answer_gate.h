#pragma once

#include <QCoroTask>
#include <QObject>

// Holds a dialog callback's answer until the test releases it, the way a slow store would.
class AnswerGate : public QObject {
    Q_OBJECT

public:
    enum Outcome { Accept, Refuse, Fail };

    // Waits for release(): Accept answers true, Refuse false, and Fail throws instead of answering.
    QCoro::Task<bool> wait();
    // Resumes every waiting callback with the outcome on the next turn of the event loop.
    void release(Outcome outcome) { emit released(outcome); }

    [[nodiscard]] int waiting() const { return m_waiting; }
    [[nodiscard]] int answered() const { return m_answered; }

    static constexpr const char *failure = "the store did not answer";

signals:
    void released(int outcome);

private:
    int m_waiting = 0;
    int m_answered = 0;
};
