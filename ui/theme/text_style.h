#pragma once

#include <QFont>
#include <QObject>
#include <QtQmlIntegration>

namespace ui {

// One step of the type scale: the font (family, size, weight, tracking) and the line height, both
// in logical pixels. Text items take the font and set a fixed line height from lineHeight.
class TextStyle {
    Q_GADGET
    QML_VALUE_TYPE(textStyle)
    Q_PROPERTY(QFont font READ font CONSTANT)
    Q_PROPERTY(qreal lineHeight READ lineHeight CONSTANT)
    Q_PROPERTY(qreal size READ size CONSTANT)

public:
    TextStyle() = default;
    TextStyle(const QString &family, int pixelSize, qreal lineHeight, QFont::Weight weight, qreal tracking);

    [[nodiscard]] QFont font() const { return m_font; }
    [[nodiscard]] qreal lineHeight() const { return m_lineHeight; }
    [[nodiscard]] qreal size() const { return m_font.pixelSize(); }

private:
    QFont m_font;
    qreal m_lineHeight = 0;
};

} // namespace ui
