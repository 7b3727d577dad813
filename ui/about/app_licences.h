#pragma once

#include "licence_registry.h"

namespace ui {

// The licences of everything the app ships: its font, Qt, QCoro and the icon font. The texts are
// resources of the App library and are read only when the licence page collects them.
[[nodiscard]] LicenceRegistry appLicences();

} // namespace ui
