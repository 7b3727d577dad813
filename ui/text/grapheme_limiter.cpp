#include "grapheme_limiter.h"

#include "grapheme_text.h"

namespace ui {

void GraphemeLimiter::setLimit(int limit) {
    if (m_limit == limit) return;
    m_limit = limit;
    emit limitChanged();
    review();
}

void GraphemeLimiter::setText(const QString &text) {
    if (sameText(m_text, text)) return;
    const TextChange change = textChange(m_text, text);
    m_count = graphemeCountAfterChange(m_text, m_count, text, change);
    m_text = text;
    emit countChanged();
    review();
}

bool GraphemeLimiter::holds(const QString &text) const {
    return sameText(text, m_text);
}

void GraphemeLimiter::setComposing(bool composing) {
    if (m_composing == composing) return;
    m_composing = composing;
    emit composingChanged();
    review();
}

void GraphemeLimiter::review() {
    if (m_composing) return;
    // No text has more user-perceived characters than code units, so most edits need no count.
    if (m_limit < 0 || m_text.size() <= m_limit || m_count <= m_limit) {
        m_accepted = m_text;
        return;
    }
    // The field's cursor ends where the edit ended, so a cut placed as early as the texts allow
    // leaves it before what was cut: typing "b" before a "b" of a full field, the later "b" cut
    // would leave the cursor after the one that stays.
    const TextChange change = earliestTextChange(m_accepted, m_text);
    const qsizetype kept = insertionThatFits(m_text, m_count, change, m_limit);
    const qsizetype start = change.start + kept;
    const qsizetype end = change.start + change.inserted;
    if (start < end) {
        emit cutRequested(int(start), int(end));
        return;
    }
    // Only reachable when the accepted text itself was over the limit (the limit was lowered):
    // keep its first characters.
    const qsizetype length = graphemePrefixLength(m_text, m_limit);
    emit cutRequested(int(length), int(m_text.size()));
}

} // namespace ui
