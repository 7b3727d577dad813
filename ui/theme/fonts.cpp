#include "fonts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

namespace ui {
namespace {

// The family name stored inside the font files.
constexpr auto fileFamily = u"Noto Sans KR";
// Installed beside the program rather than kept in the resources: a font registered from a file
// is mapped by FreeType from that file, where one from the resources is first copied into memory
// (12 MB for the two weights) and stays there for the life of the process.
constexpr const char16_t *textFontFiles[] = {u"NotoSansKR_400Regular.ttf", u"NotoSansKR_500Medium.ttf"};
// The icons, drawn as glyphs of their own family (see Icons.qml); small, so kept in the resources.
constexpr auto iconFontFile = u":/assets/icons/MaterialIconsOutlined-Regular.otf";

// The folder holding the text font files: where the installed layout puts them, relative to the
// program (share/quillmere/fonts on Linux, Resources/fonts in the macOS bundle), and otherwise
// the copy in the build tree, which tests and tools started from the build tree use.
QString textFontFolder() {
    const QString program = QCoreApplication::applicationDirPath();
    const QStringList candidates{
#ifdef Q_OS_MACOS
        program + QStringLiteral("/../Resources/fonts"),
#else
        program + QStringLiteral("/../share/quillmere/fonts"),
#endif
        QStringLiteral(QUILLMERE_BUILD_FONT_DIR),
    };
    for (const QString &folder : candidates) {
        if (QFileInfo::exists(folder + u'/' + QString::fromUtf16(textFontFiles[0]))) return folder;
    }
    return {};
}

} // namespace

bool installFonts() {
    bool loaded = true;
    const QString folder = textFontFolder();
    for (const char16_t *file : textFontFiles)
        loaded = !folder.isEmpty() &&
                 QFontDatabase::addApplicationFont(folder + u'/' + QString::fromUtf16(file)) != -1 && loaded;
    loaded = QFontDatabase::addApplicationFont(QString::fromUtf16(iconFontFile)) != -1 && loaded;
    const QString family = QString::fromUtf16(fontFamily);
    QFont::insertSubstitution(family, QString::fromUtf16(fileFamily));
    QFont font = QGuiApplication::font();
    font.setFamilies({family});
    // Every text is laid out with the fonts' design metrics and, on the GPU, drawn from outlines
    // that are never hinted; hinting would only make the font engine hint each glyph it measures
    // (a third of the start's text layout). Every font of the app derives from this one.
    font.setHintingPreference(QFont::PreferNoHinting);
    QGuiApplication::setFont(font);
    return loaded;
}

} // namespace ui
