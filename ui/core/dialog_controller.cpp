/*
 * Runs the shared life of a modal dialog from open to closed. An attempt goes through submit()
 * into the coroutine runAnswer(), which hands the result to answered(); that either closes the
 * dialog or makes it usable again with an error. The m_busy flag blocks cancel() and requestBack()
 * meanwhile, and m_open lets close() take effect once.
 */
#include "dialog_controller.h"

#include "unexpected_error.h"

#include <QPointer>

namespace ui {

DialogController::DialogController(QObject *parent)
    : QObject(parent) {
}

DialogController::~DialogController() {
    close();
}

void DialogController::ClosedAwaiter::await_suspend(std::coroutine_handle<> waiting) const {
    QObject::connect(
        m_dialog, &DialogController::closed, m_dialog, [waiting] { waiting.resume(); },
        Qt::SingleShotConnection);
}

void DialogController::cancel() {
    if (m_busy) return;
    close();
}

bool DialogController::requestBack() {
    if (m_busy) return false;
    close();
    return true;
}

void DialogController::release() {
    deleteLater();
}

void DialogController::submit(const char *where, Answer answer) {
    setBusy(true);
    setError(QString());
    // Fire and forget: runAnswer guards itself, and its frame keeps the callback alive until it
    // answers, even if this dialog is deleted meanwhile.
    runAnswer(where, std::move(answer));
}

QCoro::Task<> DialogController::runAnswer(const char *where, Answer answer) {
    const QPointer<DialogController> self(this);
    bool done = false;
    try {
        // Called inside the try so that a callback throwing before its first wait is caught too.
        QCoro::Task<bool> pending = answer();
        done = co_await pending;
    } catch (const std::exception &error) {
        reportUnexpectedError(where, error);
    } catch (...) {
        reportUnexpectedError(where);
    }
    // The dialog may have been deleted or closed during the wait, so both are checked before any
    // member is used.
    if (self && self->m_open) self->answered(done);
}

void DialogController::answered(bool done) {
    if (done) {
        // Calls close() directly, since cancel() would return early while m_busy is still true.
        close();
        return;
    }
    setBusy(false);
    refuse(failureText());
}

void DialogController::refuse(const QString &error) {
    setError(error);
    emit failed();
}

void DialogController::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    emit busyChanged();
}

void DialogController::setError(const QString &error) {
    if (error == m_error) return;
    m_error = error;
    emit errorChanged();
}

void DialogController::accept() {
    if (!m_open) return;
    // Set before close(), because `closed` resumes a waiting coroutine at once and it may read
    // accepted().
    m_accepted = true;
    close();
}

void DialogController::close() {
    if (!m_open) return;
    // Cleared before the signal, so a slot that calls close() again, or the destructor later,
    // emits nothing more.
    m_open = false;
    emit closed();
}

} // namespace ui
