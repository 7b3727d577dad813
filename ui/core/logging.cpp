#include "logging.h"

namespace ui {

Q_LOGGING_CATEGORY(lcUi, "quillmere.ui")

} // namespace ui
