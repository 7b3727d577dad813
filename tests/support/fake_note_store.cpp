/*
 * Keeps the notes as a JSON document in memory and lets a test decide when each load or save
 * finishes and whether it fails. Both pass through admit(), which settles the outcome on arrival
 * and then waits for the call's ticket to be released; only afterwards is the document read or
 * replaced. Loads and saves are held and failed separately, but share the ticket counter, the
 * released set and one signal.
 */
#include "fake_note_store.h"

#include "notes/notes_document.h"
#include "storage/preferences_note_store.h"
#include "storage/storage_error.h"

#include <QCoroSignal>

#include <stdexcept>

namespace testsupport {

FakeNoteStore::FakeNoteStore(QObject *parent)
    : QObject(parent) {
}

QCoro::Task<notes::NoteList> FakeNoteStore::load() {
    // Named before the wait: g++ 12 frees a temporary inside a co_await expression too early.
    auto admission = admit(m_loads);
    const std::optional<Failure> failure = co_await admission;
    if (failure) raise(*failure);
    if (!m_document) co_return notes::NoteList();
    co_return notes::parseNotesJson(*m_document);
}

QCoro::Task<> FakeNoteStore::save(notes::NoteList notes) {
    auto admission = admit(m_saves);
    const std::optional<Failure> failure = co_await admission;
    // Runs even for a save about to fail, but the document is replaced only past the failure
    // check, so a failed save keeps the old one.
    QString document = notes::exportNotesJson(notes);
    if (failure) raise(*failure);
    m_document = std::move(document);
}

void FakeNoteStore::setDocument(QString document) {
    m_document = std::move(document);
}

void FakeNoteStore::clearDocument() {
    m_document.reset();
}

void FakeNoteStore::holdLoads(bool hold) {
    // Turning this off does not free calls already held; they still need a release.
    m_loads.holding = hold;
}

void FakeNoteStore::holdSaves(bool hold) {
    m_saves.holding = hold;
}

void FakeNoteStore::releaseLoads() {
    release(m_loads.held, qsizetype(m_loads.held.size()));
}

void FakeNoteStore::releaseSaves() {
    release(m_saves.held, qsizetype(m_saves.held.size()));
}

void FakeNoteStore::releaseNextLoad() {
    release(m_loads.held, 1);
}

void FakeNoteStore::releaseNextSave() {
    release(m_saves.held, 1);
}

void FakeNoteStore::failLoads(Failure failure, int count) {
    m_loads.failure = failure;
    m_loads.failuresLeft = count;
}

void FakeNoteStore::failSaves(Failure failure, int count) {
    m_saves.failure = failure;
    m_saves.failuresLeft = count;
}

void FakeNoteStore::clearFailures() {
    m_loads.failuresLeft = 0;
    m_saves.failuresLeft = 0;
}

QCoro::Task<std::optional<FakeNoteStore::Failure>> FakeNoteStore::admit(Channel &channel) {
    ++channel.started;
    std::optional<Failure> failure;
    // Used up on arrival, not on release: with a count of 1 and two held calls, the first fails,
    // even if clearFailures() comes before its release.
    if (channel.failuresLeft > 0) {
        --channel.failuresLeft;
        failure = channel.failure;
    }
    const quint64 ticket = ++m_lastTicket;
    if (channel.holding) {
        channel.held.push_back(ticket);
    } else {
        m_released.insert(ticket);
        // Queued so that even a call nobody holds answers on a later turn, as the real store does.
        QMetaObject::invokeMethod(this, &FakeNoteStore::released, Qt::QueuedConnection);
    }
    // Every wait is on this store's own signal, so a store that is gone resumes nothing.
    do {
        // The signal wakes waiters of both channels: if 4 and 5 are held and 4 is released, 5
        // finds its ticket missing and waits again.
        auto wake = qCoro(this, &FakeNoteStore::released);
        co_await wake;
    } while (!m_released.remove(ticket));
    co_return failure;
}

void FakeNoteStore::release(std::deque<quint64> &held, qsizetype count) {
    if (held.empty() || count <= 0) return;
    for (qsizetype i = 0; i < count && !held.empty(); ++i) {
        // Oldest first, and before the signal, so that a woken call finds its ticket.
        m_released.insert(held.front());
        held.pop_front();
    }
    emit released();
}

void FakeNoteStore::raise(Failure failure) {
    if (failure == Failure::Storage)
        throw storage::StorageError(QString::fromUtf16(storage::saveRefusedMessage));
    throw std::runtime_error(unexpectedFailure);
}

} // namespace testsupport
