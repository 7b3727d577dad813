#pragma once

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QVariantMap>

#include <memory>

namespace uitest {

// Hosts QML views in a real window for tests and tools: one engine with the app's module, one
// ApplicationWindow, and helpers to find controls by identifier and to click, type, paste and
// compose text in them the way a user would.
class QmlHarness {
public:
    QmlHarness();
    ~QmlHarness();
    QmlHarness(const QmlHarness &) = delete;
    QmlHarness &operator=(const QmlHarness &) = delete;

    [[nodiscard]] QQmlEngine &engine() { return *m_engine; }
    [[nodiscard]] QQuickWindow *window() const { return m_window; }

    // Creates the QML type `type` of the app's module inside the window, with its required
    // properties; null (with the errors printed) if that fails. The harness owns it.
    QObject *create(const QString &type, const QVariantMap &properties);

    // The item with this identifier (objectName) anywhere in the window, popups included.
    [[nodiscard]] QQuickItem *find(const QString &identifier) const;
    // The same in any window, walking the item tree: list delegates and popups have no QObject
    // parent, so QObject::findChild does not reach them.
    [[nodiscard]] static QQuickItem *findIn(const QQuickWindow *window, const QString &identifier);
    // Types into whatever has the keyboard focus in that window, one key event per character.
    static void typeInto(QQuickWindow *window, const QString &text);
    // The item of the popup (menu, dialog, snack bar) that holds `item`, or null; its QObject
    // parent is the popup.
    [[nodiscard]] static QQuickItem *popupItemOf(QQuickItem *item);
    // Every text shown by a visible Text item under `root`, in item order.
    [[nodiscard]] static QStringList visibleTexts(const QQuickItem *root);

    // Presses and releases the left (or another) mouse button at the centre of the item.
    void click(const QQuickItem *item, Qt::MouseButton button = Qt::LeftButton);
    // The same with the mouse as Qt 6.4's Wayland plugin reports it under a compositor that
    // offers touchpad gestures (sway, GNOME, KDE): a device of type TouchPad whose points are
    // fingers, for which pointer handlers do not look at the button.
    void clickFromWaylandPointer(const QQuickItem *item, QPointF at, Qt::MouseButton button = Qt::LeftButton);
    // Types with key events into whatever has the keyboard focus.
    void type(const QString &text);
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Puts the text on the clipboard and pastes it with the standard shortcut.
    void paste(const QString &text);
    // Input-method events as a composing input method sends them to the item.
    static void preedit(QQuickItem *item, const QString &text);
    static void commit(QQuickItem *item, const QString &text, const QString &nextPreedit = {});

    // Waits until the window has drawn a frame after the call.
    bool waitForFrame();

private:
    std::unique_ptr<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    std::vector<QPointer<QObject>> m_created;
};

} // namespace uitest
