#pragma once

#include <QAccessible>
#include <QString>
#include <QStringList>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace uitest {

// What a screen reader is told without being shown, recorded from the events that reach the
// platform's accessibility bridge while it lives: announcements where Qt has them (6.8 and later),
// and the notifications and alerts that show. One at a time.
class SpokenNews {
public:
    SpokenNews() {
        // As when a screen reader is running: events reach the bridge, here the handler.
        m_platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
        if (m_platform) m_platform->setActive(true);
        s_said.clear();
        QAccessible::installUpdateHandler(&SpokenNews::hear);
    }
    ~SpokenNews() {
        QAccessible::installUpdateHandler(nullptr);
        if (m_platform) m_platform->setActive(false);
        s_said.clear();
    }
    SpokenNews(const SpokenNews &) = delete;
    SpokenNews &operator=(const SpokenNews &) = delete;

    [[nodiscard]] bool listening() const { return m_platform != nullptr; }
    // Everything said so far, oldest first.
    [[nodiscard]] static QStringList said() { return s_said; }
    [[nodiscard]] static qsizetype count(const QString &words) { return s_said.count(words); }

private:
    static void hear(QAccessibleEvent *event) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        if (event->type() == QAccessible::Announcement) {
            s_said.append(static_cast<QAccessibleAnnouncementEvent *>(event)->message());
            return;
        }
#endif
        if (event->type() != QAccessible::ObjectShow) return;
        QAccessibleInterface *shown = event->accessibleInterface();
        if (shown &&
            (shown->role() == QAccessible::Notification || shown->role() == QAccessible::AlertMessage))
            s_said.append(shown->text(QAccessible::Name));
    }

    QPlatformAccessibility *m_platform = nullptr;
    static inline QStringList s_said;
};

} // namespace uitest
