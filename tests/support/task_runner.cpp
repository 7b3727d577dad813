/*
 * Gives tests a plain result for a store call: saveNotes() and loadNotes() start the task and turn
 * the event loop until it ends, and describe() turns the error into comparable text.
 */
#include "task_runner.h"

#include "notes/note_validation_exception.h"
#include "storage/storage_error.h"

#include <stdexcept>

namespace testsupport {
namespace {

const QString storageErrorName = QStringLiteral("StorageError: ");
const QString validationErrorName = QStringLiteral("NoteValidationException: ");

} // namespace

QString describe(const std::exception_ptr &error) {
    // Must come first, as rethrowing a null exception pointer is undefined.
    if (!error) return QStringLiteral("none");
    try {
        std::rethrow_exception(error);
    } catch (const storage::StorageError &e) {
        return storageErrorName + e.message();
    } catch (const notes::NoteValidationException &e) {
        return validationErrorName + e.message();
    } catch (...) {
        return QStringLiteral("unexpected");
    }
}

QString storageError(const char16_t *message) {
    return storageErrorName + QString::fromUtf16(message);
}

QString validationError(const char16_t *message) {
    return validationErrorName + QString::fromUtf16(message);
}

std::exception_ptr saveNotes(storage::NoteStore &store, const notes::NoteList &notes) {
    const auto save = start(store.save(notes));
    // A timeout becomes an error that describe() names "unexpected", so a hung save can't pass for
    // a successful one.
    if (!waitFor(save)) return std::make_exception_ptr(std::runtime_error("save did not finish"));
    return save->error;
}

std::shared_ptr<Completion<notes::NoteList>> loadNotes(storage::NoteStore &store) {
    const auto load = start(store.load());
    (void)waitFor(load);
    // Returned even after a timeout; the running task shares the completion, so a late answer
    // still has a place to go.
    return load;
}

} // namespace testsupport
