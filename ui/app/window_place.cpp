#include "window_place.h"

#include "desktop_identity.h"

#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QWindow>

#include <algorithm>

namespace ui {
namespace {

constexpr auto frameKey = "window/frame";
// At least this much of a kept frame, each way, must still be on a screen for it to be used (then
// it is moved wholly onto that screen); less than that and the window opens at the default place.
constexpr int minimumVisible = 64;

qint64 area(const QRect &rect) {
    return rect.isValid() ? qint64(rect.width()) * rect.height() : 0;
}

} // namespace

QString WindowPlace::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quillmere/window.ini");
}

WindowPlace::WindowPlace(QString filePath)
    : m_filePath(std::move(filePath)) {
}

std::optional<QRect> WindowPlace::kept() const {
    const QSettings settings(m_filePath, QSettings::IniFormat);
    const QVariant value = settings.value(QLatin1String(frameKey));
    if (!value.canConvert<QRect>()) return std::nullopt;
    const QRect frame = value.toRect();
    if (!frame.isValid()) return std::nullopt;
    return frame;
}

QRect WindowPlace::frameToOpen(const QList<QRect> &screens, QSize defaultSize) const {
    return fit(kept(), screens, defaultSize);
}

QRect WindowPlace::fit(std::optional<QRect> kept, const QList<QRect> &screens, QSize defaultSize) {
    if (screens.isEmpty()) return QRect(QPoint(0, 0), kept ? kept->size() : defaultSize);
    if (kept) {
        // The screen that holds most of the frame.
        const auto best =
            std::max_element(screens.begin(), screens.end(), [&](const QRect &a, const QRect &b) {
                return area(a.intersected(*kept)) < area(b.intersected(*kept));
            });
        const QRect onScreen = best->intersected(*kept);
        if (onScreen.width() >= std::min(minimumVisible, kept->width()) &&
            onScreen.height() >= std::min(minimumVisible, kept->height())) {
            // Shrunk to the screen if it has become smaller, then moved inside it.
            QRect frame(kept->topLeft(), kept->size().boundedTo(best->size()));
            frame.moveLeft(std::clamp(frame.left(), best->left(), best->right() - frame.width() + 1));
            frame.moveTop(std::clamp(frame.top(), best->top(), best->bottom() - frame.height() + 1));
            return frame;
        }
    }
    const QRect &primary = screens.first();
    QRect frame(QPoint(0, 0), defaultSize.boundedTo(primary.size()));
    frame.moveCenter(primary.center());
    return frame;
}

void WindowPlace::keep(const QWindow &window) const {
    // Only a normal window's frame: a maximised or full-screen one would come back as a normal
    // window the size of the screen.
    if (window.windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
    if (!window.geometry().isValid()) return;
    const bool positionKnown = !runsOnWayland();
    QList<QRect> screens;
    if (const QScreen *screen = window.screen()) screens.append(screen->availableGeometry());
    const std::optional<QRect> before = kept();
    const QRect frame = toKeep(before, window.geometry(), positionKnown, screens);
    if (before == frame) return;
    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.setValue(QLatin1String(frameKey), frame);
    settings.sync();
}

QRect WindowPlace::toKeep(std::optional<QRect> kept, QRect current, bool positionKnown,
                          const QList<QRect> &screens) {
    if (positionKnown) return current;
    if (kept) return QRect(kept->topLeft(), current.size());
    return fit(std::nullopt, screens, current.size());
}

} // namespace ui
