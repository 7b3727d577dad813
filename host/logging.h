#pragma once

#include <QLoggingCategory>

// What the program around the window reports (the single-instance guard, the wait for a save at
// exit): "quillmere.host" (filter it with QT_LOGGING_RULES).
Q_DECLARE_LOGGING_CATEGORY(lcHost)
