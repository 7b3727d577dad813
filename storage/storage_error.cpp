/*
 * Holds the message as UTF-8 for what(), unchanged for message().
 */
#include "storage_error.h"

namespace storage {

StorageError::StorageError(QString message)
    : std::runtime_error(message.toStdString())
    , m_message(std::move(message)) {
}

} // namespace storage
