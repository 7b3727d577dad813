#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

class QWindow;

// Real key and pointer events, given to the desktop's display server the way a person's keyboard
// and mouse give them, for the session tools/desktop-session.sh made: under X11 through xdotool,
// under Wayland (sway) keys through tools/wayland-input's virtual keyboard with the US layout and
// the pointer through a virtual pointer of its own. Points are in `window`'s own logical pixels. Each
// call lets the app handle its events while the tool runs, and is false when the tool failed.
class DesktopInput {
public:
    explicit DesktopInput(QWindow &window);

    bool type(const QString &text, int delayMs = 60);
    bool key(const QString &name); // a key sym with modifiers: "Tab", "ctrl+End"
    bool click(QPoint at, int button = 1);
    bool drag(QPoint from, QPoint to, int button = 1);

    [[nodiscard]] bool wayland() const { return m_wayland; }

private:
    bool run(const QString &program, const QStringList &arguments, const QStringList &environment = {});
    // Moves and presses of the typing tool's own pointer: each step "move", "press" or "release"
    // with its point (in the window) or button.
    struct Step {
        enum Kind { Move, Press, Release } kind;
        QPoint at;
        int button = 1;
    };
    bool pointer(const QList<Step> &steps);

    QWindow &m_window;
    bool m_wayland;
    QString m_typist;
};
