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
        _dialog, &DialogController::closed, _dialog, [waiting] { waiting.resume(); },
        Qt::SingleShotConnection);
}

void DialogController::cancel() {
    if (_saving) return;
    close();
}

bool DialogController::requestBack() {
    if (_saving) return false;
    close();
    return true;
}

void DialogController::release() {
    deleteLater();
}

void DialogController::submit(const char *where, Answer answer) {
    setSaving(true);
    setError(QString());
    // Fire and forget: runAnswer guards itself, and its frame keeps the callback alive until it
    // answers, even if this dialog is deleted meanwhile.
    runAnswer(where, std::move(answer));
}

QCoro::Task<> DialogController::runAnswer(const char *where, Answer answer) {
    const QPointer<DialogController> self(this);
    bool done = false;
    try {
        QCoro::Task<bool> pending = answer();
        done = co_await pending;
    } catch (const std::exception &error) {
        reportUnexpectedError(where, error);
    } catch (...) {
        reportUnexpectedError(where);
    }
    if (self && self->_open) self->answered(done);
}

void DialogController::answered(bool done) {
    if (done) {
        close();
        return;
    }
    setSaving(false);
    setError(failureText());
}

void DialogController::setSaving(bool saving) {
    if (saving == _saving) return;
    _saving = saving;
    emit savingChanged();
}

void DialogController::setError(const QString &error) {
    if (error == _error) return;
    _error = error;
    emit errorChanged();
}

void DialogController::accept() {
    if (!_open) return;
    _accepted = true;
    close();
}

void DialogController::close() {
    if (!_open) return;
    _open = false;
    emit closed();
}

} // namespace ui
