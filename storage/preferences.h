#pragma once

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QString>
#include <QVariantHash>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace storage {

class SystemPreferences;

namespace detail {
template <typename T> struct WorkerOutcome;
} // namespace detail

// Prefix of every name this component writes into the system storage. It keeps the application's
// entries apart from anything else kept in the same store and is removed again on reading; keys
// are always given without it.
inline constexpr auto preferencesNamePrefix = u"preferences/";

inline constexpr auto backendMissingMessage = u"설정 저장소가 준비되지 않았습니다.";
inline constexpr auto valueNotStringMessage = u"저장된 설정 값이 문자열이 아닙니다.";

// The application's per-user preferences: an in-process copy of the application's entries in the
// system store, a reload from the system, and string reads and writes. Lives on the UI thread; only
// the system calls run on the storage worker, and every wait resumes on the UI thread.
class Preferences : public std::enable_shared_from_this<Preferences> {
public:
    // Installs the system side once at start-up, before the first call to shared().
    static void installBackend(std::shared_ptr<SystemPreferences> backend);

    // The process-wide instance. The first call reads the application's entries from the system;
    // calls made meanwhile share that read. If it fails, every waiting caller gets the error and
    // the next call reads again. Once a read has succeeded the instance lives for the process.
    [[nodiscard]] static QCoro::Task<std::shared_ptr<Preferences>> shared();

    // Forgets the shared instance, any read in progress and the installed backend, so that a test
    // can start over as a fresh process would.
    static void resetForTesting();

    // shared(), a reload and getString(key) one after the other, with the string found given to
    // `prepare` on the storage worker: completes with what `prepare` made of it, or none when the
    // key holds no value. The reload reads the entries from the system again, and only a successful
    // read replaces the whole in-process copy. Fails where those steps fail, and then with an
    // exception from `prepare`, unchanged. The reload and `prepare` are issued at once, behind the
    // first read if that still runs, so the worker reads and prepares in one go instead of waiting
    // for the UI thread between the steps (at start-up that thread is making the window meanwhile).
    template <typename Prepare>
    [[nodiscard]] static QCoro::Task<std::optional<std::invoke_result_t<Prepare, const QString &>>>
    freshString(QString key, Prepare prepare);

    // The string in the in-process copy under key, or none. Throws StorageError when the entry holds
    // a value of another type.
    [[nodiscard]] std::optional<QString> getString(const QString &key) const;

    // Puts the value into the in-process copy at once, then writes it to the system. Completes with
    // the system's answer (false: declined); a write that cannot be carried out fails instead.
    [[nodiscard]] QCoro::Task<bool> setString(QString key, QString value);

private:
    // A read of the system issued to the worker, with what the worker did with the entries found.
    using ReadOutcome = detail::WorkerOutcome<QVariantHash>;
    using PendingRead = QFuture<ReadOutcome>;
    using Inspect = std::function<void(const QVariantHash &)>;

    Preferences(std::shared_ptr<SystemPreferences> backend, QVariantHash values);

    // Issues a read of this instance's system store; `inspect` sees its entries on the worker.
    [[nodiscard]] PendingRead readAgain(Inspect inspect) const;
    // Replaces the in-process copy with what the read found, or throws its error and keeps the copy.
    void replaceWith(ReadOutcome outcome);

    // freshString() without its result type: `prepare` runs on the worker with the string read, and
    // the task completes with whether there was one.
    [[nodiscard]] static QCoro::Task<bool> freshStringPrepared(QString key,
                                                               std::function<void(const QString &)> prepare);

    std::shared_ptr<SystemPreferences> m_backend;
    QVariantHash m_values;
};

template <typename Prepare>
QCoro::Task<std::optional<std::invoke_result_t<Prepare, const QString &>>>
Preferences::freshString(QString key, Prepare prepare) {
    using Result = std::invoke_result_t<Prepare, const QString &>;
    struct Prepared {
        std::optional<Result> value;
        std::exception_ptr error;
    };
    // Written on the worker, read here once the read has completed.
    const auto prepared = std::make_shared<Prepared>();
    auto reading =
        freshStringPrepared(std::move(key), [prepared, prepare = std::move(prepare)](const QString &text) {
            try {
                prepared->value.emplace(prepare(text));
            } catch (...) {
                prepared->error = std::current_exception();
            }
        });
    const bool found = co_await reading;
    if (!found) co_return std::nullopt;
    if (prepared->error) std::rethrow_exception(prepared->error);
    co_return std::optional<Result>(std::move(*prepared->value));
}

} // namespace storage
