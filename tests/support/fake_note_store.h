#pragma once

#include "storage/note_store.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <deque>
#include <optional>

namespace testsupport {

// A note store in memory that the test controls. It keeps the collection the way the preferences
// store does, as one notes document: a save encodes the collection before it stores anything, and a
// load reads the stored document again. Like the real store it never answers within the call, only
// on a later turn of the event loop; the test may hold calls until it releases them, and make calls
// fail.
//
// A held call resumes even if whoever made it is gone by then; it touches only the store, which must
// outlive every call (a call still held when the store is destroyed never resumes).
class FakeNoteStore final : public QObject, public storage::NoteStore {
    Q_OBJECT

public:
    enum class Failure {
        Storage,   // storage::StorageError with storage::saveRefusedMessage, as a refused write gives
        Unexpected // std::runtime_error carrying `unexpectedFailure`
    };

    explicit FakeNoteStore(QObject *parent = nullptr);

    // No document: an empty collection. Otherwise the document read by notes::parseNotesJson, whose
    // NoteValidationException reaches the caller unchanged. A load never changes the document.
    [[nodiscard]] QCoro::Task<notes::NoteList> load() override;
    // Encodes with notes::exportNotesJson, whose NoteValidationException reaches the caller
    // unchanged, then fails if a failure was asked for, and only then stores the document.
    [[nodiscard]] QCoro::Task<> save(notes::NoteList notes) override;

    // The stored document, byte for byte; none when nothing is stored.
    [[nodiscard]] const std::optional<QString> &document() const { return m_document; }
    void setDocument(QString document);
    void clearDocument();

    // While holding, every new call waits (before it reads, encodes or fails) until released.
    // Turning holding off releases nothing that already waits.
    void holdLoads(bool hold = true);
    void holdSaves(bool hold = true);
    // Releases every call held now, or only the oldest one.
    void releaseLoads();
    void releaseSaves();
    void releaseNextLoad();
    void releaseNextSave();

    // The next `count` calls fail, each with `failure`, after their hold and (saves) their encoding.
    // A call takes its failure when it starts, so held calls keep theirs.
    void failLoads(Failure failure, int count = 1);
    void failSaves(Failure failure, int count = 1);
    void clearFailures();

    // Calls started so far, and calls held and not yet released.
    [[nodiscard]] int loads() const { return m_loads.started; }
    [[nodiscard]] int saves() const { return m_saves.started; }
    [[nodiscard]] int heldLoads() const { return int(m_loads.held.size()); }
    [[nodiscard]] int heldSaves() const { return int(m_saves.held.size()); }

    static constexpr const char *unexpectedFailure = "the note store broke down";

signals:
    // Wakes the calls that wait; each goes on only if its own ticket has been released.
    void released();

private:
    struct Channel {
        bool holding = false;
        int started = 0;
        std::deque<quint64> held;
        std::optional<Failure> failure;
        int failuresLeft = 0;
    };

    // Counts the call, takes its failure and waits for its turn; answers the failure to raise.
    QCoro::Task<std::optional<Failure>> admit(Channel &channel);
    void release(std::deque<quint64> &held, qsizetype count);
    [[noreturn]] static void raise(Failure failure);

    std::optional<QString> m_document;
    Channel m_loads;
    Channel m_saves;
    quint64 m_lastTicket = 0;
    QSet<quint64> m_released;
};

} // namespace testsupport
