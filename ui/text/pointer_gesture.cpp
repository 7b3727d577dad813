/*
 * Recognises a triple click by matching a press against the remembered double click.
 */
#include "pointer_gesture.h"

namespace ui {

bool PointerGesture::pressIsTripleClick(QPointF point, quint64 time, quint64 interval, qreal distance) {
    // Both bounds are exclusive: with an interval of 400, a press exactly 400 ms later is no
    // triple click.
    const bool triple = m_doubleClick && time < m_doubleClickTime + interval &&
                        (point - *m_doubleClick).manhattanLength() < distance;
    m_doubleClick.reset();
    m_selecting = true;
    return triple;
}

void PointerGesture::doubleClicked(QPointF point, quint64 time) {
    m_doubleClick = point;
    m_doubleClickTime = time;
    m_selecting = true;
}

} // namespace ui
