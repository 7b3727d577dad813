/*
 * Hosts QML views in one real window and drives them with synthetic mouse, key and input method
 * events. The constructor builds the engine and then the window; create() adds views to that
 * window and records them, and the destructor deletes them newest first, then the window. If the
 * window's QML fails to load, the error is logged, create() and find() return null, and the event
 * helpers must not be used. Key events go to the window and so reach whichever item has focus,
 * while preedit() and commit() address an item directly.
 */
#include "qml_harness.h"

#include "ui/qml_engine.h"
#include "ui/theme/fonts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QQmlComponent>
#include <QSignalSpy>
#include <QTest>

namespace uitest {
namespace {

const char *const windowSource = R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow { width: 1000; height: 800; visible: true }
)";

// Depth first along visual children, testing an item before its descendants, so the first match in
// that order wins when identifiers repeat. The starting item must not be null.
QQuickItem *findItem(QQuickItem *item, const QString &identifier) {
    if (item->objectName() == identifier) return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, identifier)) return found;
    }
    return nullptr;
}

// An invisible item ends its whole branch. Only QQuickText items count, so text typed into an
// editable field is not collected.
void collectTexts(const QQuickItem *item, QStringList &out) {
    if (!item->isVisible()) return;
    const QVariant text = item->property("text");
    if (item->inherits("QQuickText") && text.isValid() && !text.toString().isEmpty())
        out.append(text.toString());
    for (const QQuickItem *child : item->childItems())
        collectTexts(child, out);
}

} // namespace

QmlHarness::QmlHarness()
    : m_engine(std::make_unique<QQmlEngine>()) {
    // A function-local static, so the fonts are installed once per process however many harnesses
    // are built.
    static const bool fontsInstalled = ui::installFonts();
    Q_UNUSED(fontsInstalled);
    ui::addAppImports(*m_engine);
    QQmlComponent component(m_engine.get());
    component.setData(windowSource, QUrl());
    m_window = qobject_cast<QQuickWindow *>(component.create());
    if (!m_window) {
        qCritical().noquote() << component.errorString();
        return;
    }
    m_window->requestActivate();
    if (!QTest::qWaitForWindowExposed(m_window)) qCritical("the test window was never shown");
}

QmlHarness::~QmlHarness() {
    // Views before the window that hosts them.
    for (auto it = m_created.rbegin(); it != m_created.rend(); ++it)
        delete it->data();
    // The engine is a member and is destroyed after this body, so the window goes while its engine
    // still exists.
    delete m_window.data();
}

QObject *QmlHarness::create(const QString &type, const QVariantMap &properties) {
    if (!m_window) return nullptr;
    QQmlComponent component(m_engine.get());
    component.setData(QStringLiteral("import Quillmere\n%1 {}\n").arg(type).toUtf8(), QUrl());
    // Creation is split in two so that the initial properties are in place before completeCreate()
    // finishes the object; required properties would otherwise be unset.
    QObject *object = component.beginCreate(m_engine->rootContext());
    if (!object) {
        qCritical().noquote() << component.errorString();
        return nullptr;
    }
    // The QObject parent is what lets find() reach the view, since findChild() follows object
    // children, not visual ones.
    object->setParent(m_window->contentItem());
    component.setInitialProperties(object, properties);
    component.completeCreate();
    if (component.isError()) {
        qCritical().noquote() << component.errorString();
        delete object;
        return nullptr;
    }
    // An item also needs a visual parent to be drawn. A popup or dialog is not a QQuickItem and
    // skips this.
    if (auto *item = qobject_cast<QQuickItem *>(object)) item->setParentItem(m_window->contentItem());
    m_created.emplace_back(object);
    return object;
}

QQuickItem *QmlHarness::find(const QString &identifier) const {
    return m_window ? m_window->findChild<QQuickItem *>(identifier) : nullptr;
}

QQuickItem *QmlHarness::findIn(const QQuickWindow *window, const QString &identifier) {
    if (!window) return nullptr;
    QQuickItem *content = window->contentItem();
    return findItem(content->parentItem() ? content->parentItem() : content, identifier);
}

QQuickItem *QmlHarness::popupItemOf(QQuickItem *item) {
    while (item && !item->inherits("QQuickPopupItem"))
        item = item->parentItem();
    return item;
}

QStringList QmlHarness::visibleTexts(const QQuickItem *root) {
    QStringList texts;
    if (root) collectTexts(root, texts);
    return texts;
}

void QmlHarness::click(const QQuickItem *item, Qt::MouseButton button) {
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_window, button, Qt::NoModifier, centre.toPoint());
}

void QmlHarness::clickFromWaylandPointer(const QQuickItem *item, QPointF at, Qt::MouseButton button) {
    // Static because the events keep a pointer to the device.
    static const QPointingDevice waylandPointer(
        QStringLiteral("touchpad"), 0, QInputDevice::DeviceType::TouchPad,
        QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 10, 0);
    const QPointF scene = item->mapToScene(at);
    const QPointF global = m_window->mapToGlobal(scene);
    QMouseEvent press(QEvent::MouseButtonPress, scene, scene, global, button, button, Qt::NoModifier,
                      &waylandPointer);
    QGuiApplication::sendEvent(m_window, &press);
    // The buttons argument is the state after the event: the button is held on press, none on
    // release.
    QMouseEvent release(QEvent::MouseButtonRelease, scene, scene, global, button, Qt::NoButton,
                        Qt::NoModifier, &waylandPointer);
    QGuiApplication::sendEvent(m_window, &release);
}

void QmlHarness::type(const QString &text) {
    typeInto(m_window, text);
}

void QmlHarness::typeInto(QQuickWindow *window, const QString &text) {
    // One press and release per code point, each carrying its text, as a keyboard without an
    // input method delivers it.
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair stays in one event. For "a" followed by an emoji, size 3, i goes 0, 1,
        // 3.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString piece = text.mid(i, length);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, piece);
        QGuiApplication::sendEvent(window, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, piece);
        QGuiApplication::sendEvent(window, &release);
        i += length;
    }
}

void QmlHarness::key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(m_window, key, modifiers);
}

void QmlHarness::paste(const QString &text) {
    QGuiApplication::clipboard()->setText(text);
    const QKeyCombination paste = QKeySequence(QKeySequence::Paste)[0];
    QTest::keyClick(m_window, paste.key(), paste.keyboardModifiers());
}

void QmlHarness::preedit(QQuickItem *item, const QString &text) {
    QList<QInputMethodEvent::Attribute> attributes;
    // Puts the cursor after the composed text; length 1 keeps it visible.
    attributes.append({QInputMethodEvent::Cursor, int(text.size()), 1});
    QInputMethodEvent event(text, attributes);
    QCoreApplication::sendEvent(item, &event);
}

void QmlHarness::commit(QQuickItem *item, const QString &text, const QString &nextPreedit) {
    QList<QInputMethodEvent::Attribute> attributes;
    // One event commits text and starts the next composition; an empty nextPreedit leaves none
    // open.
    if (!nextPreedit.isEmpty()) attributes.append({QInputMethodEvent::Cursor, int(nextPreedit.size()), 1});
    QInputMethodEvent event(nextPreedit, attributes);
    event.setCommitString(text);
    QCoreApplication::sendEvent(item, &event);
}

bool QmlHarness::waitForFrame() {
    // The spy is connected before the update is requested, so the frame cannot be missed. Returns
    // false after five seconds without one.
    QSignalSpy swapped(m_window.data(), &QQuickWindow::frameSwapped);
    m_window->update();
    return swapped.wait(5000);
}

} // namespace uitest
