#pragma once

#include <QLoggingCategory>

namespace ui {

// What the user interface reports that nobody else handles: "quillmere.ui" (filter it with
// QT_LOGGING_RULES).
Q_DECLARE_LOGGING_CATEGORY(lcUi)

} // namespace ui
