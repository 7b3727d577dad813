/*
 * Gives QML and C++ one shared set of colours, opacities and text styles. QML reads them as
 * properties of a singleton, and each property calls the static getter of the same name, so C++
 * code can call the same getters without an instance. The object holds no data of its own. Since
 * the properties are CONSTANT and have no change signal, a getter must return the same value for
 * the whole run; bindings would not update if it varied. A new value needs both a getter and a
 * property line before QML can see it.
 */
#pragma once

#include "text_style.h"

#include <QColor>
#include <QObject>
#include <QtQmlIntegration>

namespace ui {

// The app's one fixed light theme for QML: every colour role of the generated scheme, the screen
// background and the type scale in the app's font. There is no dark variant; the system's
// appearance never changes these values.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor onPrimary READ onPrimary CONSTANT)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer CONSTANT)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer CONSTANT)
    Q_PROPERTY(QColor secondary READ secondary CONSTANT)
    Q_PROPERTY(QColor onSecondary READ onSecondary CONSTANT)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer CONSTANT)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer CONSTANT)
    Q_PROPERTY(QColor tertiary READ tertiary CONSTANT)
    Q_PROPERTY(QColor onTertiary READ onTertiary CONSTANT)
    Q_PROPERTY(QColor tertiaryContainer READ tertiaryContainer CONSTANT)
    Q_PROPERTY(QColor onTertiaryContainer READ onTertiaryContainer CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor onError READ onError CONSTANT)
    Q_PROPERTY(QColor errorContainer READ errorContainer CONSTANT)
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor onSurface READ onSurface CONSTANT)
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant CONSTANT)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant CONSTANT)
    Q_PROPERTY(QColor surfaceDim READ surfaceDim CONSTANT)
    Q_PROPERTY(QColor surfaceBright READ surfaceBright CONSTANT)
    Q_PROPERTY(QColor surfaceContainerLowest READ surfaceContainerLowest CONSTANT)
    Q_PROPERTY(QColor surfaceContainerLow READ surfaceContainerLow CONSTANT)
    Q_PROPERTY(QColor surfaceContainer READ surfaceContainer CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHigh READ surfaceContainerHigh CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest CONSTANT)
    Q_PROPERTY(QColor inverseSurface READ inverseSurface CONSTANT)
    Q_PROPERTY(QColor inverseOnSurface READ inverseOnSurface CONSTANT)
    Q_PROPERTY(QColor inversePrimary READ inversePrimary CONSTANT)
    Q_PROPERTY(QColor outline READ outline CONSTANT)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant CONSTANT)
    Q_PROPERTY(QColor shadow READ shadow CONSTANT)
    Q_PROPERTY(QColor scrim READ scrim CONSTANT)
    Q_PROPERTY(QColor disabledContent READ disabledContent CONSTANT)
    Q_PROPERTY(QColor disabledContainer READ disabledContainer CONSTANT)
    Q_PROPERTY(qreal hoverOpacity READ hoverOpacity CONSTANT)
    Q_PROPERTY(qreal focusOpacity READ focusOpacity CONSTANT)
    Q_PROPERTY(qreal pressedOpacity READ pressedOpacity CONSTANT)
    Q_PROPERTY(ui::TextStyle displayLarge READ displayLarge CONSTANT)
    Q_PROPERTY(ui::TextStyle displayMedium READ displayMedium CONSTANT)
    Q_PROPERTY(ui::TextStyle displaySmall READ displaySmall CONSTANT)
    Q_PROPERTY(ui::TextStyle headlineLarge READ headlineLarge CONSTANT)
    Q_PROPERTY(ui::TextStyle headlineMedium READ headlineMedium CONSTANT)
    Q_PROPERTY(ui::TextStyle headlineSmall READ headlineSmall CONSTANT)
    Q_PROPERTY(ui::TextStyle titleLarge READ titleLarge CONSTANT)
    Q_PROPERTY(ui::TextStyle titleMedium READ titleMedium CONSTANT)
    Q_PROPERTY(ui::TextStyle titleSmall READ titleSmall CONSTANT)
    Q_PROPERTY(ui::TextStyle bodyLarge READ bodyLarge CONSTANT)
    Q_PROPERTY(ui::TextStyle bodyMedium READ bodyMedium CONSTANT)
    Q_PROPERTY(ui::TextStyle bodySmall READ bodySmall CONSTANT)
    Q_PROPERTY(ui::TextStyle labelLarge READ labelLarge CONSTANT)
    Q_PROPERTY(ui::TextStyle labelMedium READ labelMedium CONSTANT)
    Q_PROPERTY(ui::TextStyle labelSmall READ labelSmall CONSTANT)

public:
    using QObject::QObject;

    // Screens use this instead of the scheme's own background role.
    [[nodiscard]] static QColor background();
    [[nodiscard]] static QColor primary();
    // QML can read this in an expression such as Theme.onPrimary. The "on" prefix followed by a
    // capital means a signal handler only where a name stands on the left of a binding.
    [[nodiscard]] static QColor onPrimary();
    // Returned by value, like the other colours, so a caller can alter its copy without touching
    // the theme.
    [[nodiscard]] static QColor primaryContainer();
    [[nodiscard]] static QColor onPrimaryContainer();
    [[nodiscard]] static QColor secondary();
    [[nodiscard]] static QColor onSecondary();
    [[nodiscard]] static QColor secondaryContainer();
    [[nodiscard]] static QColor onSecondaryContainer();
    [[nodiscard]] static QColor tertiary();
    [[nodiscard]] static QColor onTertiary();
    [[nodiscard]] static QColor tertiaryContainer();
    [[nodiscard]] static QColor onTertiaryContainer();
    [[nodiscard]] static QColor error();
    [[nodiscard]] static QColor onError();
    [[nodiscard]] static QColor errorContainer();
    [[nodiscard]] static QColor onErrorContainer();
    [[nodiscard]] static QColor surface();
    // Also the base of both disabled colours, so changing this role changes them too.
    [[nodiscard]] static QColor onSurface();
    [[nodiscard]] static QColor surfaceVariant();
    [[nodiscard]] static QColor onSurfaceVariant();
    [[nodiscard]] static QColor surfaceDim();
    [[nodiscard]] static QColor surfaceBright();
    [[nodiscard]] static QColor surfaceContainerLowest();
    [[nodiscard]] static QColor surfaceContainerLow();
    [[nodiscard]] static QColor surfaceContainer();
    [[nodiscard]] static QColor surfaceContainerHigh();
    [[nodiscard]] static QColor surfaceContainerHighest();
    [[nodiscard]] static QColor inverseSurface();
    [[nodiscard]] static QColor inverseOnSurface();
    [[nodiscard]] static QColor inversePrimary();
    [[nodiscard]] static QColor outline();
    [[nodiscard]] static QColor outlineVariant();
    [[nodiscard]] static QColor shadow();
    [[nodiscard]] static QColor scrim();

    // What a disabled control shows: its text and icon in disabledContent, its filled container or
    // its outline in disabledContainer, and no state layer.
    [[nodiscard]] static QColor disabledContent();
    // This is onSurface at alpha 0.12, against 0.38 for disabledContent. The alpha is already part
    // of the colour, so setting an item opacity of 0.12 as well would fade it to about 0.014.
    [[nodiscard]] static QColor disabledContainer();
    // The opacity of a control's state layer, drawn in its content colour over its container.
    [[nodiscard]] static qreal hoverOpacity();
    // Equal to hoverOpacity at 0.08, so the state layer alone does not tell a focused control from
    // a hovered one.
    [[nodiscard]] static qreal focusOpacity();
    // Stronger than hover and focus, at 0.12. With black content over a white container, the
    // result drops from about 235 when hovered to about 224 when pressed. This is a plain number
    // to apply as an opacity, unlike the disabled colours, which carry their own alpha.
    [[nodiscard]] static qreal pressedOpacity();

    // The three display styles run 57, 45 and 36 pixels with line heights of 64, 52 and 44. Each
    // call builds a new TextStyle, so code that needs the font and the line height together can
    // keep one result and read both from it.
    [[nodiscard]] static TextStyle displayLarge();
    [[nodiscard]] static TextStyle displayMedium();
    [[nodiscard]] static TextStyle displaySmall();
    // Headline sizes are 32, 28 and 24, each with a line height 8 pixels larger, in normal weight
    // and without tracking.
    [[nodiscard]] static TextStyle headlineLarge();
    [[nodiscard]] static TextStyle headlineMedium();
    [[nodiscard]] static TextStyle headlineSmall();
    // At 22 on 28 this one has normal weight, while the two smaller titles use medium, so the
    // title styles do not differ in size alone.
    [[nodiscard]] static TextStyle titleLarge();
    [[nodiscard]] static TextStyle titleMedium();
    [[nodiscard]] static TextStyle titleSmall();
    // Body sizes are 16, 14 and 12 with line heights of 24, 20 and 16, all in normal weight. Three
    // lines of bodyLarge therefore take 72 pixels when the fixed line height is applied.
    [[nodiscard]] static TextStyle bodyLarge();
    [[nodiscard]] static TextStyle bodyMedium();
    [[nodiscard]] static TextStyle bodySmall();
    // Labels are all medium weight, which sets them apart from body text of the same size:
    // labelLarge matches bodyMedium at 14 on 20, and labelMedium matches bodySmall at 12 on 16.
    [[nodiscard]] static TextStyle labelLarge();
    [[nodiscard]] static TextStyle labelMedium();
    // The smallest step, 11 pixels. It keeps the 16 pixel line height of labelMedium, so switching
    // between these two does not change the height of a line.
    [[nodiscard]] static TextStyle labelSmall();
};

} // namespace ui
