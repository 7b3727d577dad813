/*
 * Builds a new registry on each call, pairing package names with collectors for their licence
 * texts. The resource paths must match the files bundled with the app.
 */
#include "app_licences.h"

namespace ui {

LicenceRegistry appLicences() {
    LicenceRegistry registry;
    registry.add({QStringLiteral("Noto Sans KR")},
                 utf8FileCollector(QStringLiteral(":/assets/fonts/OFL.txt")));
    registry.add({QStringLiteral("Qt")}, utf8FileCollector(QStringLiteral(":/assets/licenses/Qt.txt")));
    registry.add({QStringLiteral("QCoro")}, utf8FileCollector(QStringLiteral(":/assets/licenses/QCoro.txt")));
    registry.add({QStringLiteral("Material Icons")},
                 utf8FileCollector(QStringLiteral(":/assets/icons/LICENSE.txt")));
    return registry;
}

} // namespace ui
