/*
 * Suspends each caller until the gate's signal fires, and counts it as answered even when Fail
 * throws.
 */
#include "answer_gate.h"

#include <QCoroSignal>

#include <stdexcept>

QCoro::Task<bool> AnswerGate::wait() {
    ++m_waiting;
    const int outcome = co_await qCoro(this, &AnswerGate::released);
    --m_waiting;
    ++m_answered;
    if (outcome == Fail) throw std::runtime_error(failure);
    co_return outcome == Accept;
}
