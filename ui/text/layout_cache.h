#pragma once

#include <QtGlobal>

#include <vector>

namespace ui {

// Which chunks of a long text keep their layouts: at most `kept` of them, the ones used most
// recently; the others keep only their height and are laid out again when next asked for. It
// counts and stamps the layouts; the chunks hold them.
class LayoutCache {
public:
    static constexpr int defaultKept = 48;

    explicit LayoutCache(int kept = defaultKept)
        : m_kept(kept) {}

    // A stamp for a layout used now: a later use has a larger stamp.
    [[nodiscard]] quint64 stamp() { return ++m_clock; }
    void added() { ++m_count; }
    void dropped() { --m_count; }
    // Every layout was dropped at once (a new font, width or wrap).
    void droppedAll() { m_count = 0; }
    [[nodiscard]] int count() const { return m_count; }
    [[nodiscard]] bool overfull() const { return m_count > m_kept; }

    // Of the layouts held, each given as its last use's stamp and the index of its chunk, the
    // chunks whose layouts go: all but the `kept` used most recently.
    [[nodiscard]] std::vector<int> toDrop(std::vector<std::pair<quint64, int>> held) const;

private:
    int m_kept;
    quint64 m_clock = 0;
    int m_count = 0;
};

} // namespace ui
