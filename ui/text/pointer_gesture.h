#pragma once

#include "clicked_unit.h"

#include <QPointF>

#include <optional>

namespace ui {

// What the pointer does over the text from a press to its release: whether the press continues a
// double click as a triple click, the word or paragraph a double or triple click chose (which a
// drag or a Shift+click extends by), whether it landed on the text being composed (the input
// method's to handle), and where a drag that scrolls the text along last was.
class PointerGesture {
public:
    // A press at `point` at `time` (milliseconds): whether it comes within `interval` of the
    // double click before it and within `distance` of where that was (manhattan length). The
    // double click is then spent, and a drag from here selects.
    [[nodiscard]] bool pressIsTripleClick(QPointF point, quint64 time, quint64 interval, qreal distance);
    // A double click at `point` at `time`, which the next press may continue; a drag selects.
    void doubleClicked(QPointF point, quint64 time);

    [[nodiscard]] ClickedUnit &clicked() { return m_clicked; }
    [[nodiscard]] const ClickedUnit &clicked() const { return m_clicked; }

    // Whether moving the pointer extends the selection, until the release.
    [[nodiscard]] bool isSelecting() const { return m_selecting; }
    void setSelecting(bool selecting) { m_selecting = selecting; }

    // Where a press on the text being composed was, until the release or a drag away from it.
    [[nodiscard]] std::optional<QPointF> preeditPress() const { return m_preeditPress; }
    void setPreeditPress(std::optional<QPointF> point) { m_preeditPress = point; }

    // Where the pointer last was in a drag, from which a drag held past an edge goes on.
    [[nodiscard]] QPointF dragPoint() const { return m_dragPoint; }
    void setDragPoint(QPointF point) { m_dragPoint = point; }

private:
    ClickedUnit m_clicked;
    std::optional<QPointF> m_doubleClick;
    quint64 m_doubleClickTime = 0;
    bool m_selecting = false;
    std::optional<QPointF> m_preeditPress;
    QPointF m_dragPoint;
};

} // namespace ui
