/*
 * Turns typing, key presses, clicks and drags into runs of an external tool, chosen by the display
 * server: xdotool, or the program named in the environment under Wayland. Each request becomes one
 * command line that run() starts and waits for, so events of two requests do not overlap. Pointer
 * requests first need places on the screen: Qt maps them for xdotool, while under Wayland a client
 * is not told where its window is, so pointer() asks sway before every gesture.
 */
#include "desktop_input.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

// The compositor's node of this process's window titled `title`, searched depth first.
QJsonObject viewOf(const QJsonObject &node, qint64 pid, const QString &title) {
    // A node without a pid reads as 0 and so cannot match. The title tells apart several windows
    // of this process; if two share it, the first one found wins.
    if (node.value(u"pid"_s).toInteger() == pid && node.value(u"name"_s).toString() == title) return node;
    for (const QString &children : {u"nodes"_s, u"floating_nodes"_s}) {
        for (const QJsonValue child : node.value(children).toArray()) {
            const QJsonObject found = viewOf(child.toObject(), pid, title);
            // An empty object means "not here", so the search goes on with the next sibling.
            if (!found.isEmpty()) return found;
        }
    }
    return {};
}

} // namespace

DesktopInput::DesktopInput(QWindow &window)
    : m_window(window)
    , m_wayland(qEnvironmentVariable("QUILLMERE_DISPLAY_SERVER") == u"wayland")
    , m_typist(qEnvironmentVariable("QUILLMERE_WAYLAND_INPUT")) {
}

// Succeeds only if the program starts, ends in time and exits normally with code 0.
bool DesktopInput::run(const QString &program, const QStringList &arguments, const QStringList &environment) {
    QProcess process;
    if (!environment.isEmpty()) {
        // A process environment set here replaces the inherited one, so the additions go into a
        // full copy of it.
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        for (const QString &variable : environment)
            variables.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        process.setProcessEnvironment(variables);
    }
    process.start(program, arguments);
    if (!process.waitForStarted(5000)) return false;
    // The limit covers the whole run, typing delays included: 100 keys at 60 ms already take about
    // 6 of the 10 seconds.
    QDeadlineTimer deadline(10000);
    // Waiting in short slices keeps this process's event loop turning, so the window can react to
    // the input while the tool is still sending it.
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(5);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        qWarning("%s %s did not finish", qPrintable(program), qPrintable(arguments.join(u' ')));
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s %s: %s", qPrintable(program), qPrintable(arguments.join(u' ')),
                 process.readAllStandardError().constData());
        return false;
    }
    return true;
}

bool DesktopInput::type(const QString &text, int delayMs) {
    if (m_wayland)
        return run(m_typist, {u"type"_s, text}, {u"QUILLMERE_KEY_DELAY_MS="_s + QString::number(delayMs)});
    return run(u"xdotool"_s, {u"type"_s, u"--delay"_s, QString::number(delayMs), text});
}

bool DesktopInput::key(const QString &name) {
    if (m_wayland) return run(m_typist, {u"key"_s, name});
    return run(u"xdotool"_s, {u"key"_s, name});
}

bool DesktopInput::pointer(const QList<Step> &steps) {
    // The window's place and the layout's size, as the compositor has them.
    QProcess tree;
    tree.start(u"swaymsg"_s, {u"-t"_s, u"get_tree"_s});
    if (!tree.waitForFinished(5000)) return false;
    // Failed or unreadable output gives an empty object, in which no window is found.
    const QJsonObject root = QJsonDocument::fromJson(tree.readAllStandardOutput()).object();
    const QJsonObject view = viewOf(root, QCoreApplication::applicationPid(), m_window.title());
    if (view.isEmpty()) return false;
    // The container's place, and the window's inside it (past a border or title bar, if any).
    const QJsonObject rect = view.value(u"rect"_s).toObject();
    const QJsonObject inside = view.value(u"window_rect"_s).toObject();
    const QPoint origin(rect.value(u"x"_s).toInt() + inside.value(u"x"_s).toInt(),
                        rect.value(u"y"_s).toInt() + inside.value(u"y"_s).toInt());
    const QJsonObject layout = root.value(u"rect"_s).toObject();
    // Builds one command, such as "pointer 1280 720 move 112 60 press 1 release 1": the layout's
    // size, then the steps in order. With the container at x 100 and the window 2 further in, a
    // step to x 10 becomes 112.
    QStringList arguments{u"pointer"_s, QString::number(layout.value(u"width"_s).toInt()),
                          QString::number(layout.value(u"height"_s).toInt())};
    for (const Step &step : steps) {
        if (step.kind == Step::Move) {
            const QPoint at = origin + step.at;
            arguments << u"move"_s << QString::number(at.x()) << QString::number(at.y());
        } else {
            arguments << (step.kind == Step::Press ? u"press"_s : u"release"_s)
                      << QString::number(step.button);
        }
    }
    return run(m_typist, arguments);
}

bool DesktopInput::click(QPoint at, int button) {
    if (!m_wayland) {
        const QPoint global = m_window.mapToGlobal(at);
        return run(u"xdotool"_s, {u"mousemove"_s, QString::number(global.x()), QString::number(global.y()),
                                  u"click"_s, QString::number(button)});
    }
    return pointer({{Step::Move, at}, {Step::Press, {}, button}, {Step::Release, {}, button}});
}

bool DesktopInput::drag(QPoint from, QPoint to, int button) {
    // The way point is halfway across but already at the target's height: from (0, 10) to (100,
    // 50) it is (50, 50). The button is thus held through two moves, not a single jump.
    const QPoint middle((from.x() + to.x()) / 2, to.y());
    if (!m_wayland) {
        const QString b = QString::number(button);
        const QPoint f = m_window.mapToGlobal(from), m = m_window.mapToGlobal(middle),
                     t = m_window.mapToGlobal(to);
        return run(u"xdotool"_s,
                   {u"mousemove"_s, QString::number(f.x()), QString::number(f.y()), u"mousedown"_s, b,
                    u"mousemove"_s, QString::number(m.x()), QString::number(m.y()), u"mousemove"_s,
                    QString::number(t.x()), QString::number(t.y()), u"mouseup"_s, b});
    }
    return pointer({{Step::Move, from},
                    {Step::Press, {}, button},
                    {Step::Move, middle},
                    {Step::Move, to},
                    {Step::Release, {}, button}});
}
