#include "task_runner.h"

#include "notes/note_validation_exception.h"
#include "storage/storage_error.h"

namespace testsupport {

QString describe(const std::exception_ptr &error) {
    if (!error) return QStringLiteral("none");
    try {
        std::rethrow_exception(error);
    } catch (const storage::StorageError &e) {
        return QStringLiteral("StorageError: ") + e.message();
    } catch (const notes::NoteValidationException &e) {
        return QStringLiteral("NoteValidationException: ") + e.message();
    } catch (...) {
        return QStringLiteral("unexpected");
    }
}

} // namespace testsupport
