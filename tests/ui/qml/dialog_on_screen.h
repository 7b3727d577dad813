#pragma once

#include "answer_gate.h"
#include "qml_harness.h"

#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>

#include <memory>
#include <tuple>

namespace uitest {

using namespace Qt::StringLiterals;

// A dialog view on screen with its controller, whose callback (when the test gives it the gate's)
// waits for the test. A derived fixture creates `dialog` and then calls show().
template <typename Controller> struct DialogOnScreen {
    DialogOnScreen() = default;
    DialogOnScreen(const DialogOnScreen &) = delete;
    DialogOnScreen &operator=(const DialogOnScreen &) = delete;
    ~DialogOnScreen() {
        // A callback still waiting would never end otherwise.
        if (dialog && dialog->busy()) {
            gate.release(testsupport::AnswerGate::Refuse);
            std::ignore = QTest::qWaitFor([this] { return !dialog->busy(); }, 2000);
        }
    }

    // Creates the QML type `viewType` of the app's module showing `dialog`, and opens it.
    void show(const QString &viewType) {
        view = harness.create(viewType, {{u"dialog"_s, QVariant::fromValue(dialog.get())}});
        if (view) QMetaObject::invokeMethod(view, "open");
    }

    [[nodiscard]] QQuickItem *item(const char *identifier) const {
        return harness.find(QString::fromLatin1(identifier));
    }
    [[nodiscard]] bool isOpen() const { return view->property("opened").toBool(); }
    // Every text the dialog shows, its header and buttons included.
    [[nodiscard]] QStringList texts() const {
        const auto *content = view->property("contentItem").value<QQuickItem *>();
        return QmlHarness::visibleTexts(content ? content->parentItem() : nullptr);
    }
    // The whole field: its frame and the line of supporting text under it.
    [[nodiscard]] QQuickItem *field(const char *identifier) const {
        QQuickItem *owner = item(identifier);
        while (owner && !owner->property("limit").isValid())
            owner = owner->parentItem();
        return owner;
    }
    [[nodiscard]] QQuickItem *buttonLabelled(const QString &label) const {
        const auto buttons = harness.window()->findChildren<QQuickItem *>();
        for (QQuickItem *button : buttons) {
            if (button->inherits("QQuickAbstractButton") && button->property("text").toString() == label)
                return button;
        }
        return nullptr;
    }

    testsupport::AnswerGate gate;
    // Declared before the harness so that the view goes first.
    std::unique_ptr<Controller> dialog;
    QmlHarness harness;
    QObject *view = nullptr;
};

} // namespace uitest
