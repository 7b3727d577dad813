/*
 * Fonts are installed once for the whole run, and the later tests rely on that shared state. The
 * two _data functions feed rows to the tests they are named after. Font checks go through
 * QFontInfo, which reports the font Qt matched rather than the one requested, so a silent fallback
 * to another family fails.
 */
#include "qml_harness.h"

#include "ui/theme/fonts.h"

#include <QFile>
#include <QFontInfo>
#include <QQmlComponent>
#include <QTest>

using namespace Qt::StringLiterals;

// The app's text must come from the bundled Noto Sans KR files under the family name "NotoSansKR",
// whatever fonts the machine has, and the theme's type scale must reach QML with it.
class ThemeTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before the other slots and skips them all if it fails.
    void initTestCase() { QVERIFY(ui::installFonts()); }
    void familyResolvesToBundledFont_data();
    void familyResolvesToBundledFont();
    void typeScaleReachesQml_data();
    void typeScaleReachesQml();
    void licenceTextIsBundled();
};

void ThemeTest::familyResolvesToBundledFont_data() {
    // Column names and types must match the QFETCH calls in the test.
    QTest::addColumn<int>("weight");
    QTest::newRow("regular") << int(QFont::Normal);
    QTest::newRow("medium") << int(QFont::Medium);
}

void ThemeTest::familyResolvesToBundledFont() {
    QFETCH(int, weight);
    QFont font(QString::fromUtf16(ui::fontFamily));
    font.setWeight(QFont::Weight(weight));
    const QFontInfo info(font);
    QCOMPARE(info.family(), u"Noto Sans KR"_s);
    QCOMPARE(info.weight(), weight);
    // The application's default font must resolve to the bundled family too, not just fonts that
    // request it by name.
    QCOMPARE(QFontInfo(QGuiApplication::font()).family(), u"Noto Sans KR"_s);
}

void ThemeTest::typeScaleReachesQml_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<int>("weight");
    QTest::newRow("headline small") << u"headlineSmall"_s << 24 << int(QFont::Normal);
    QTest::newRow("body large") << u"bodyLarge"_s << 16 << int(QFont::Normal);
    QTest::newRow("label large") << u"labelLarge"_s << 14 << int(QFont::Medium);
}

void ThemeTest::typeScaleReachesQml() {
    QFETCH(QString, style);
    QFETCH(int, pixelSize);
    QFETCH(int, weight);
    uitest::QmlHarness harness;
    QQmlComponent component(&harness.engine());
    // For the "body large" row, %1 becomes bodyLarge, so the Text binds to Theme.bodyLarge.font.
    component.setData(
        QStringLiteral("import QtQuick\nimport Quillmere\nText { text: \"가\"; font: Theme.%1.font }")
            .arg(style)
            .toUtf8(),
        QUrl());
    std::unique_ptr<QObject> text(component.create());
    // On failure this returns at once, so the null object is never read below.
    QVERIFY2(text, qPrintable(component.errorString()));
    const QFont font = text->property("font").value<QFont>();
    // A font sized in points would give -1 here.
    QCOMPARE(font.pixelSize(), pixelSize);
    const QFontInfo info(font);
    QCOMPARE(info.family(), u"Noto Sans KR"_s);
    QCOMPARE(info.weight(), weight);
}

void ThemeTest::licenceTextIsBundled() {
    QFile licence(u":/assets/fonts/OFL.txt"_s);
    QVERIFY(licence.open(QIODevice::ReadOnly));
    QVERIFY(licence.readAll().contains("SIL Open Font License, Version 1.1"));
}

QTEST_MAIN(ThemeTest)
#include "tst_theme.moc"
