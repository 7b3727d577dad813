#pragma once

#include <QString>

namespace ui {

// The family every text of the app is set in. It names the bundled Noto Sans KR files, so Korean
// looks the same on every machine whatever fonts the system has.
inline constexpr auto fontFamily = u"NotoSansKR";

// Loads the bundled font files (the text font from the files installed beside the program, the
// icon font from the library's resources), maps fontFamily onto the text font and makes that the
// application's default font. Needs a QGuiApplication; answers false when a file could not be
// loaded.
bool installFonts();

} // namespace ui
