/*
 * Defines the logging category that the store's warnings go to.
 */
#include "logging.h"

namespace storage {

Q_LOGGING_CATEGORY(lcStorage, "quillmere.storage")

} // namespace storage
