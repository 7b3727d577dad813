/*
 * Picks the least recently used layouts to give up by sorting them on their last-use stamps.
 */
#include "layout_cache.h"

#include <algorithm>

namespace ui {

std::vector<int> LayoutCache::toDrop(std::vector<std::pair<quint64, int>> held) const {
    std::vector<int> dropped;
    if (held.size() <= size_t(m_kept)) return dropped;
    std::sort(held.begin(), held.end());
    // With 50 held and 48 kept, indices 0 and 1 go.
    for (size_t i = 0; i + size_t(m_kept) < held.size(); ++i)
        dropped.push_back(held[i].second);
    return dropped;
}

} // namespace ui
