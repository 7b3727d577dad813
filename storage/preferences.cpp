#include "preferences.h"

#include "storage_error.h"
#include "system_preferences.h"
#include "worker.h"

#include <QCoro/QCoroFuture>

namespace storage {
namespace {

using ReadOutcome = detail::WorkerOutcome<QVariantHash>;
using Inspect = std::function<void(const QVariantHash &)>;

// `inspect`, when given, sees the entries on the worker as soon as they are read.
QFuture<ReadOutcome> readAllOnWorker(std::shared_ptr<SystemPreferences> backend, Inspect inspect = {}) {
    return detail::runOnWorker([backend = std::move(backend), inspect = std::move(inspect)] {
        QVariantHash values = backend->readAll(QString::fromUtf16(preferencesNamePrefix));
        if (inspect) inspect(values);
        return values;
    });
}

struct FirstRead {
    std::shared_ptr<SystemPreferences> backend;
    QFuture<ReadOutcome> result;

    // Another read of the store this one reads, issued behind it.
    [[nodiscard]] QFuture<ReadOutcome> readAgain(Inspect inspect) const {
        return readAllOnWorker(backend, std::move(inspect));
    }
};

// Touched only on the UI thread, so it needs no lock.
struct SharedState {
    std::shared_ptr<SystemPreferences> backend;
    std::shared_ptr<Preferences> instance;
    std::shared_ptr<FirstRead> firstRead;
};

SharedState &sharedState() {
    static SharedState state;
    return state;
}

} // namespace

Preferences::Preferences(std::shared_ptr<SystemPreferences> backend, QVariantHash values)
    : m_backend(std::move(backend))
    , m_values(std::move(values)) {
}

void Preferences::installBackend(std::shared_ptr<SystemPreferences> backend) {
    sharedState().backend = std::move(backend);
}

void Preferences::resetForTesting() {
    sharedState() = SharedState{};
}

QCoro::Task<std::shared_ptr<Preferences>> Preferences::shared() {
    SharedState &state = sharedState();
    // QCoro 0.8 moves from an lvalue given to co_return, so every co_return below hands out a copy.
    if (state.instance) co_return std::shared_ptr<Preferences>(state.instance);
    if (!state.firstRead) {
        if (!state.backend) throw StorageError(QString::fromUtf16(backendMissingMessage));
        state.firstRead =
            std::make_shared<FirstRead>(FirstRead{state.backend, readAllOnWorker(state.backend)});
    }
    const std::shared_ptr<FirstRead> read = state.firstRead;
    ReadOutcome outcome = co_await read->result;

    // The first waiter to resume settles the shared read; the others only take its outcome.
    if (state.firstRead == read) state.firstRead.reset();
    if (outcome.error) std::rethrow_exception(outcome.error);
    if (!state.instance)
        state.instance =
            std::shared_ptr<Preferences>(new Preferences(read->backend, std::move(*outcome.value)));
    co_return std::shared_ptr<Preferences>(state.instance);
}

Preferences::PendingRead Preferences::readAgain(Inspect inspect) const {
    return readAllOnWorker(m_backend, std::move(inspect));
}

void Preferences::replaceWith(ReadOutcome outcome) {
    m_values = detail::takeValue(std::move(outcome));
}

QCoro::Task<bool> Preferences::freshStringPrepared(QString key,
                                                   std::function<void(const QString &)> prepare) {
    SharedState &state = sharedState();
    // Started first: the worker runs system calls in the order they were issued, so the first read
    // (when this call starts it) comes before the reload issued below.
    auto obtain = shared();
    // No instance and no read under way: obtaining failed at once (no backend installed).
    if (!state.instance && !state.firstRead) {
        co_await obtain;
        co_return false;
    }
    Inspect inspect = [key, prepare = std::move(prepare)](const QVariantHash &values) {
        const auto it = values.constFind(key);
        // A value of another type is left to getString() below, which reports it.
        if (it != values.constEnd() && it->typeId() == QMetaType::QString) prepare(it->toString());
    };
    // The reload, issued now rather than once the instance is here: through the instance's store,
    // or through the store of the first read while that is still under way. Its read still runs
    // after everything issued before this call, which is all a reload promises, and its values
    // replace the copy only below, on the UI thread, once obtaining and the read itself have
    // succeeded. Awaitables are named rather than built inside the co_await expression: g++ 12
    // mishandles the lifetime of temporaries there.
    const PendingRead read = state.instance ? state.instance->readAgain(std::move(inspect))
                                            : state.firstRead->readAgain(std::move(inspect));
    const std::shared_ptr<Preferences> instance = co_await obtain;
    ReadOutcome outcome = co_await read;
    instance->replaceWith(std::move(outcome));
    // A string here is the one prepared above; a value of another type throws.
    co_return instance->getString(key).has_value();
}

std::optional<QString> Preferences::getString(const QString &key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd()) return std::nullopt;
    if (it->typeId() != QMetaType::QString) throw StorageError(QString::fromUtf16(valueNotStringMessage));
    return it->toString();
}

QCoro::Task<bool> Preferences::setString(QString key, QString value) {
    const auto self = shared_from_this();
    m_values.insert(key, value);
    const auto write =
        detail::runOnWorker([backend = m_backend, name = QString::fromUtf16(preferencesNamePrefix) + key,
                             value] { return backend->setString(name, value); });
    auto outcome = co_await write;
    co_return detail::takeValue(std::move(outcome));
}

} // namespace storage
