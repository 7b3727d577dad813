#include "answer_gate.h"

#include <QCoroSignal>

#include <stdexcept>

namespace testsupport {

QCoro::Task<bool> AnswerGate::wait() {
    ++m_calls;
    ++m_waiting;
    // Named before the wait: g++ 12 frees a temporary inside a co_await expression too early.
    auto release = qCoro(this, &AnswerGate::released);
    const int outcome = co_await release;
    --m_waiting;
    ++m_answered;
    if (outcome == Fail) throw std::runtime_error(failure);
    co_return outcome == Accept;
}

} // namespace testsupport
