#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>

namespace uitest {

// Stands in for the save or import callback: every call waits until the test answers it.
class AnswerGate : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    [[nodiscard]] int calls() const { return m_calls; }

    QCoro::Task<bool> wait() {
        ++m_calls;
        co_await qCoro(this, &AnswerGate::answered);
        co_return m_answer;
    }
    void answer(bool value) {
        m_answer = value;
        emit answered();
    }

signals:
    void answered();

private:
    int m_calls = 0;
    bool m_answer = false;
};

} // namespace uitest
