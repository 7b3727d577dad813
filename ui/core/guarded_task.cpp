#include "guarded_task.h"

#include "unexpected_error.h"

namespace ui {

namespace {

QCoro::Task<> runGuarded(const char *where, QCoro::Task<> task) {
    try {
        co_await task;
    } catch (const std::exception &error) {
        reportUnexpectedError(where, error);
    } catch (...) {
        reportUnexpectedError(where);
    }
}

} // namespace

void startGuarded(const char *where, QCoro::Task<> task) {
    // Fire and forget: the coroutine frame owns the task until it completes.
    runGuarded(where, std::move(task));
}

} // namespace ui
