#pragma once

#include <QStringView>

#include <utility>

namespace ui {

// The text around the cursor that an input method may read: the cursor's paragraph, at most
// `reach` code units each way, so that a long text is never handed over whole (the IBus plug-in
// sends it over D-Bus on every update). [first, second).
[[nodiscard]] std::pair<qsizetype, qsizetype> surroundingRange(QStringView text, qsizetype cursor,
                                                               qsizetype reach);

} // namespace ui
