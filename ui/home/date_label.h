#pragma once

#include "notes/instant.h"

#include <QString>

namespace ui {

// A card's date label: the instant in the machine's local time zone as "YYYY-MM-DD HH:MM 수정"
// (the year in as many digits as it has, the rest two digits each, no seconds).
[[nodiscard]] QString formatDate(notes::Instant instant);

} // namespace ui
