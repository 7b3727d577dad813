/*
 * Clips a window around the cursor at the nearest line breaks, scanning outwards from the cursor.
 */
#include "surrounding_text.h"

#include "line_breaks.h"

#include <algorithm>

namespace ui {

std::pair<qsizetype, qsizetype> surroundingRange(QStringView text, qsizetype cursor, qsizetype reach) {
    qsizetype from = std::max<qsizetype>(0, cursor - reach);
    qsizetype to = std::min(text.size(), cursor + reach);
    // Neither break is included: in "ab\ncd\nef", cursor 4 with reach 10 gives [3, 5).
    for (qsizetype i = cursor; i > from; --i) {
        if (isLineBreak(text.at(i - 1))) {
            from = i;
            break;
        }
    }
    for (qsizetype i = cursor; i < to; ++i) {
        if (isLineBreak(text.at(i))) {
            to = i;
            break;
        }
    }
    return {from, to};
}

} // namespace ui
