#pragma once

#include <QLoggingCategory>

namespace storage {

// What the store notices but does not fail a save for: "quillmere.storage" (filter it with
// QT_LOGGING_RULES).
Q_DECLARE_LOGGING_CATEGORY(lcStorage)

} // namespace storage
