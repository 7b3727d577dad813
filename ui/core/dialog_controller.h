#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <coroutine>
#include <functional>

namespace ui {

// What the modal dialogs share: a busy state while their callback works, an inline error, the one
// signal that an attempt failed, and the closing rules. Cancel and the system back action close the dialog
// unless its callback is still working; `closed` is emitted once, and the view closes itself on it.
class DialogController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Dialog controllers are created in C++")
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    ~DialogController() override;

    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] bool isOpen() const { return m_open; }
    // Whether the dialog closed with its affirmative answer (a confirmation's yes).
    [[nodiscard]] bool accepted() const { return m_accepted; }

    // `co_await dialog->whenClosed()` resumes as the dialog closes, right inside `closed`, also when
    // it closes because it is being destroyed. A queued resumption would wait for an event loop
    // that may never turn again (the screen going away as the app ends), leaving the waiting
    // coroutine behind.
    class ClosedAwaiter {
    public:
        explicit ClosedAwaiter(DialogController *dialog)
            : m_dialog(dialog) {}
        [[nodiscard]] bool await_ready() const noexcept { return !m_dialog->isOpen(); }
        void await_suspend(std::coroutine_handle<> waiting) const;
        void await_resume() const noexcept {}

    private:
        DialogController *m_dialog;
    };
    [[nodiscard]] ClosedAwaiter whenClosed() { return ClosedAwaiter(this); }

    // Closes unless the callback is still working.
    Q_INVOKABLE void cancel();
    // The system back action (Back key, mouse back button): closes and returns true unless the
    // callback is still working.
    Q_INVOKABLE bool requestBack();
    // Called by the view once it has closed and no longer reads this controller.
    Q_INVOKABLE void release();

signals:
    void busyChanged();
    void errorChanged();
    // An attempt ended without its work done (a check refused the input, or the callback answered
    // false). Emitted after every change that ended it, so the view reads the final state: the
    // dialog no longer busy, and the inline texts that say why. The view reports it here only.
    void failed();
    // Emitted at most once; also when the controller goes away while open, so that whoever waits
    // for the dialog to close is never left waiting.
    void closed();

protected:
    explicit DialogController(QObject *parent = nullptr);

    // Calls the dialog's callback, which answers whether its work was done.
    using Answer = std::function<QCoro::Task<bool>()>;

    // Marks the dialog busy, clears its inline error and runs `answer` without waiting for it. The
    // answer reaches answered() only while the dialog is still open; a callback that throws instead
    // of answering is reported on stderr and counts as false.
    void submit(const char *where, Answer answer);
    // By default true closes the dialog and false makes it usable again with failureText() inline,
    // as refuse() does.
    virtual void answered(bool done);
    // Ends an attempt that the dialog's own checks refused: `error` inline (empty when the checks
    // put their texts elsewhere), then failed().
    void refuse(const QString &error);
    [[nodiscard]] virtual QString failureText() const { return {}; }

    void setBusy(bool busy);
    void setError(const QString &error);
    void close();
    // Closes with the affirmative answer. Kept here rather than in a subclass so that whoever waits
    // for `closed` can still read the answer when the dialog closes because it is being destroyed.
    void accept();

private:
    QCoro::Task<> runAnswer(const char *where, Answer answer);

    bool m_busy = false;
    QString m_error;
    bool m_open = true;
    bool m_accepted = false;
};

} // namespace ui
