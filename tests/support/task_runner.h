#pragma once

#include "notes/note.h"
#include "storage/note_store.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QTest>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace testsupport {

// The outcome of a task started by start(): filled in on the UI thread when the task completes.
template <typename T> struct Completion {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    bool done = false;
    std::optional<Value> value;
    std::exception_ptr error;
};

namespace detail {
template <typename T> QCoro::Task<> record(QCoro::Task<T> task, std::shared_ptr<Completion<T>> completion) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            completion->value.emplace();
        } else {
            T value = co_await task;
            completion->value.emplace(std::move(value));
        }
    } catch (...) {
        completion->error = std::current_exception();
    }
    completion->done = true;
}
} // namespace detail

// Lets the task run on its own; the test watches the returned completion.
template <typename T> std::shared_ptr<Completion<T>> start(QCoro::Task<T> task) {
    auto completion = std::make_shared<Completion<T>>();
    detail::record(std::move(task), completion);
    return completion;
}

// Runs the event loop until the completion is filled in; false when it did not finish in time
// (a hung task, not a slow one: the bound is far above any expected duration).
template <typename T> [[nodiscard]] bool waitFor(const std::shared_ptr<Completion<T>> &completion) {
    return QTest::qWaitFor([&] { return completion->done; }, 20000);
}

// Names an error for comparisons: "StorageError: <message>", "NoteValidationException: <message>",
// "none" when there was no error, or "unexpected" for anything else.
[[nodiscard]] QString describe(const std::exception_ptr &error);
// What describe() names a StorageError or a NoteValidationException carrying the message.
[[nodiscard]] QString storageError(const char16_t *message);
[[nodiscard]] QString validationError(const char16_t *message);

// Runs the store's save to its end: the error it ended with, none when it saved, or a
// std::runtime_error when it did not finish.
[[nodiscard]] std::exception_ptr saveNotes(storage::NoteStore &store, const notes::NoteList &notes);
// Runs the store's load to its end; `done` stays false when it did not finish.
[[nodiscard]] std::shared_ptr<Completion<notes::NoteList>> loadNotes(storage::NoteStore &store);

} // namespace testsupport
