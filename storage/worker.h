#pragma once

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>

namespace storage::detail {

// What a job on the worker produced: its value, or the exception it threw, carried back as it was
// so that the UI thread rethrows the very same error (QtConcurrent itself wraps foreign exception
// types).
template <typename T> struct WorkerOutcome {
    std::optional<T> value;
    std::exception_ptr error;
};

// The one thread that talks to the system store. A single thread keeps the system calls in the
// order they were issued, so a read issued after a write sees that write, and two writes can never
// land in the reverse order.
[[nodiscard]] QThreadPool *workerPool();

template <typename Work>
[[nodiscard]] auto runOnWorker(Work work) -> QFuture<WorkerOutcome<std::invoke_result_t<Work>>> {
    using Result = std::invoke_result_t<Work>;
    return QtConcurrent::run(workerPool(), [work = std::move(work)]() -> WorkerOutcome<Result> {
        try {
            return {work(), nullptr};
        } catch (...) {
            return {std::nullopt, std::current_exception()};
        }
    });
}

template <typename T> [[nodiscard]] T takeValue(WorkerOutcome<T> outcome) {
    if (outcome.error) std::rethrow_exception(outcome.error);
    return std::move(*outcome.value);
}

} // namespace storage::detail
