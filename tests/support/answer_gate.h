#pragma once

#include <QCoroTask>
#include <QObject>

namespace testsupport {

// Stands in for a dialog's save or import callback, the way a slow store would answer it: every call
// waits until the test releases it.
class AnswerGate : public QObject {
    Q_OBJECT

public:
    enum Outcome { Accept, Refuse, Fail };

    using QObject::QObject;

    // Waits for release(): Accept answers true, Refuse false, and Fail throws a std::runtime_error
    // carrying `failure` instead of answering.
    QCoro::Task<bool> wait();
    // Resumes every waiting call with the outcome on the next turn of the event loop.
    void release(Outcome outcome) { emit released(outcome); }

    // Calls made so far, calls waiting now, and calls that have had their answer.
    [[nodiscard]] int calls() const { return m_calls; }
    [[nodiscard]] int waiting() const { return m_waiting; }
    [[nodiscard]] int answered() const { return m_answered; }

    static constexpr const char *failure = "the store did not answer";

signals:
    void released(int outcome);

private:
    int m_calls = 0;
    int m_waiting = 0;
    int m_answered = 0;
};

} // namespace testsupport
