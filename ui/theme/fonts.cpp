#include "fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace ui {
namespace {

// The family name stored inside the font files.
constexpr auto fileFamily = u"Noto Sans KR";
constexpr const char16_t *fontFiles[] = {
    u":/assets/fonts/NotoSansKR_400Regular.ttf",
    u":/assets/fonts/NotoSansKR_500Medium.ttf",
    // The icons, drawn as glyphs of their own family (see Icons.qml).
    u":/assets/icons/MaterialIconsOutlined-Regular.woff",
};

} // namespace

bool installFonts() {
    bool loaded = true;
    for (const char16_t *file : fontFiles)
        loaded = QFontDatabase::addApplicationFont(QString::fromUtf16(file)) != -1 && loaded;
    const QString family = QString::fromUtf16(fontFamily);
    QFont::insertSubstitution(family, QString::fromUtf16(fileFamily));
    QFont font = QGuiApplication::font();
    font.setFamilies({family});
    QGuiApplication::setFont(font);
    return loaded;
}

} // namespace ui
