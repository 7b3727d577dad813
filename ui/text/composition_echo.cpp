#include "composition_echo.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

namespace ui {
namespace {
constexpr qint64 echoWindowMs = 1000;
}

void CompositionEcho::install() {
    static CompositionEcho *const filter = [] {
        auto *echo = new CompositionEcho(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(echo);
        return echo;
    }();
    Q_UNUSED(filter);
}

bool CompositionEcho::eventFilter(QObject *target, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        // A key the input method let through: whatever comes next is new input.
        m_committed.clear();
        return false;
    }
    if (event->type() != QEvent::InputMethod) return false;
    const auto *input = static_cast<const QInputMethodEvent *>(event);
    if (!input->preeditString().isEmpty()) {
        // A composition under way: the next commit is its own.
        m_committed.clear();
        return false;
    }
    const QString commit = input->commitString();
    if (commit.isEmpty() || input->replacementLength() != 0 || input->replacementStart() != 0) return false;

    // Text items (TextInput, TextEdit) show the composition under way as this property.
    const QString shown = target->property("preeditText").toString();
    if (!shown.isEmpty()) {
        if (commit == shown) {
            m_committed = commit;
            m_since.start();
        } else {
            m_committed.clear();
        }
        return false;
    }
    const bool echo = !m_committed.isEmpty() && commit == m_committed && m_since.elapsed() < echoWindowMs;
    m_committed.clear();
    return echo;
}

} // namespace ui
