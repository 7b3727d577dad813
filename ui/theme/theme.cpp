/*
 * Supplies the values behind the theme's getters. Nothing is cached or changed at run time: each
 * call builds a fresh colour, number or text style from constants, so calls need no set-up and no
 * order. Colours come from the palette's packed values, apart from the screen background, which is
 * set here, and the two disabled colours, which are derived from onSurface. Text styles all pass
 * through one helper, so they share a single font family.
 */
#include "theme.h"

#include "fonts.h"
#include "palette.h"

namespace ui {
namespace {

// Packed as alpha, red, green, blue: FF is opaque, then 247, 249 and 252. The leading FF has to
// stay, because background() keeps the alpha byte and 0x00F7F9FC would come out fully transparent.
constexpr QRgb screenBackground = 0xFFF7F9FC;

// Replaces the colour's alpha rather than multiplying it, so any transparency already in the
// colour is lost. The parameter is a copy, which leaves the caller's colour as it was. Alpha runs
// from 0 (transparent) to 1 (opaque).
QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

// The family name is read as UTF-16 up to its terminating zero, since no length is passed. Sizes
// and line heights are in logical pixels.
TextStyle style(int pixelSize, qreal lineHeight, QFont::Weight weight, qreal tracking) {
    return TextStyle(QString::fromUtf16(fontFamily), pixelSize, lineHeight, weight, tracking);
}

} // namespace

QColor Theme::background() {
    return QColor::fromRgba(screenBackground);
}
// As in the getters below, fromRgba keeps the alpha byte of the palette entry; fromRgb would
// ignore it and make every colour opaque.
QColor Theme::primary() {
    return QColor::fromRgba(palette::primary);
}
QColor Theme::onPrimary() {
    return QColor::fromRgba(palette::onPrimary);
}
QColor Theme::primaryContainer() {
    return QColor::fromRgba(palette::primaryContainer);
}
QColor Theme::onPrimaryContainer() {
    return QColor::fromRgba(palette::onPrimaryContainer);
}
QColor Theme::secondary() {
    return QColor::fromRgba(palette::secondary);
}
QColor Theme::onSecondary() {
    return QColor::fromRgba(palette::onSecondary);
}
QColor Theme::secondaryContainer() {
    return QColor::fromRgba(palette::secondaryContainer);
}
QColor Theme::onSecondaryContainer() {
    return QColor::fromRgba(palette::onSecondaryContainer);
}
QColor Theme::tertiary() {
    return QColor::fromRgba(palette::tertiary);
}
QColor Theme::onTertiary() {
    return QColor::fromRgba(palette::onTertiary);
}
QColor Theme::tertiaryContainer() {
    return QColor::fromRgba(palette::tertiaryContainer);
}
QColor Theme::onTertiaryContainer() {
    return QColor::fromRgba(palette::onTertiaryContainer);
}
QColor Theme::error() {
    return QColor::fromRgba(palette::error);
}
QColor Theme::onError() {
    return QColor::fromRgba(palette::onError);
}
QColor Theme::errorContainer() {
    return QColor::fromRgba(palette::errorContainer);
}
QColor Theme::onErrorContainer() {
    return QColor::fromRgba(palette::onErrorContainer);
}
QColor Theme::surface() {
    return QColor::fromRgba(palette::surface);
}
QColor Theme::onSurface() {
    return QColor::fromRgba(palette::onSurface);
}
QColor Theme::surfaceVariant() {
    return QColor::fromRgba(palette::surfaceVariant);
}
QColor Theme::onSurfaceVariant() {
    return QColor::fromRgba(palette::onSurfaceVariant);
}
QColor Theme::surfaceDim() {
    return QColor::fromRgba(palette::surfaceDim);
}
QColor Theme::surfaceBright() {
    return QColor::fromRgba(palette::surfaceBright);
}
QColor Theme::surfaceContainerLowest() {
    return QColor::fromRgba(palette::surfaceContainerLowest);
}
QColor Theme::surfaceContainerLow() {
    return QColor::fromRgba(palette::surfaceContainerLow);
}
QColor Theme::surfaceContainer() {
    return QColor::fromRgba(palette::surfaceContainer);
}
QColor Theme::surfaceContainerHigh() {
    return QColor::fromRgba(palette::surfaceContainerHigh);
}
QColor Theme::surfaceContainerHighest() {
    return QColor::fromRgba(palette::surfaceContainerHighest);
}
QColor Theme::inverseSurface() {
    return QColor::fromRgba(palette::inverseSurface);
}
QColor Theme::inverseOnSurface() {
    return QColor::fromRgba(palette::inverseOnSurface);
}
QColor Theme::inversePrimary() {
    return QColor::fromRgba(palette::inversePrimary);
}
QColor Theme::outline() {
    return QColor::fromRgba(palette::outline);
}
QColor Theme::outlineVariant() {
    return QColor::fromRgba(palette::outlineVariant);
}
QColor Theme::shadow() {
    return QColor::fromRgba(palette::shadow);
}
QColor Theme::scrim() {
    return QColor::fromRgba(palette::scrim);
}
// Follows onSurface, so a palette change carries over. Over a white container, a black onSurface
// would show as grey 158 (255 × 0.62).
QColor Theme::disabledContent() {
    return withAlpha(onSurface(), 0.38);
}
QColor Theme::disabledContainer() {
    return withAlpha(onSurface(), 0.12);
}
qreal Theme::hoverOpacity() {
    return 0.08;
}
qreal Theme::focusOpacity() {
    return 0.08;
}
qreal Theme::pressedOpacity() {
    return 0.12;
}

// The one style with negative tracking; the others use zero or more.
TextStyle Theme::displayLarge() {
    return style(57, 64, QFont::Normal, -0.25);
}
TextStyle Theme::displayMedium() {
    return style(45, 52, QFont::Normal, 0);
}
TextStyle Theme::displaySmall() {
    return style(36, 44, QFont::Normal, 0);
}
TextStyle Theme::headlineLarge() {
    return style(32, 40, QFont::Normal, 0);
}
TextStyle Theme::headlineMedium() {
    return style(28, 36, QFont::Normal, 0);
}
TextStyle Theme::headlineSmall() {
    return style(24, 32, QFont::Normal, 0);
}
TextStyle Theme::titleLarge() {
    return style(22, 28, QFont::Normal, 0);
}
TextStyle Theme::titleMedium() {
    return style(16, 24, QFont::Medium, 0.15);
}
// Same four values as labelLarge, so the two look alike until one of them is edited.
TextStyle Theme::titleSmall() {
    return style(14, 20, QFont::Medium, 0.1);
}
// Shares its size and line height with titleMedium and differs in weight and tracking, so swapping
// the two keeps the line grid.
TextStyle Theme::bodyLarge() {
    return style(16, 24, QFont::Normal, 0.5);
}
TextStyle Theme::bodyMedium() {
    return style(14, 20, QFont::Normal, 0.25);
}
TextStyle Theme::bodySmall() {
    return style(12, 16, QFont::Normal, 0.4);
}
TextStyle Theme::labelLarge() {
    return style(14, 20, QFont::Medium, 0.1);
}
TextStyle Theme::labelMedium() {
    return style(12, 16, QFont::Medium, 0.5);
}
TextStyle Theme::labelSmall() {
    return style(11, 16, QFont::Medium, 0.5);
}

} // namespace ui
