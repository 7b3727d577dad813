#pragma once

#include <QString>

namespace ui {

// "1.0.1 (3)": the version and the build number, both set once in the top-level CMakeLists.txt.
[[nodiscard]] inline QString appVersionText() {
    return QStringLiteral(QUILLMERE_VERSION " (" QT_STRINGIFY(QUILLMERE_BUILD_NUMBER) ")");
}

} // namespace ui
