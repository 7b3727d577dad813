#include "text_style.h"

namespace ui {

TextStyle::TextStyle(const QString &family, int pixelSize, qreal lineHeight, QFont::Weight weight,
                     qreal tracking)
    : m_lineHeight(lineHeight) {
    m_font.setFamily(family);
    m_font.setPixelSize(pixelSize);
    m_font.setWeight(weight);
    m_font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    // Labels are written in sentence case; set explicitly because the toolkit's style would
    // otherwise put button labels in capitals.
    m_font.setCapitalization(QFont::MixedCase);
}

} // namespace ui
