#pragma once

#include <QCoreApplication>
#include <QQuickWindow>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace benchprobe {

// Ends the process's event loop after the first frame drawn from a scene in which `shown` held,
// and prints the moment that frame was swapped as microseconds of the system clock, so that the
// caller, who noted the clock just before starting the process, gets the time from process start
// to that frame. `shown` runs while the scene is synchronised: on the render thread while the GUI
// thread waits, or on the GUI thread when there is no render thread; either way the items are not
// changing under it. Gives up with exit code 1 after `timeoutMs`.
inline void quitAfterFrameShowing(QQuickWindow *window, std::function<bool()> shown, int timeoutMs = 60000) {
    struct Watch {
        std::function<bool()> shown;
        std::atomic_bool synced{false};
        std::atomic_bool reported{false};
    };
    auto watch = std::make_shared<Watch>();
    watch->shown = std::move(shown);
    QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [watch] {
            if (!watch->synced) watch->synced = watch->shown();
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [watch] {
            if (!watch->synced || watch->reported.exchange(true)) return;
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            std::printf(
                "frame-swapped-at-us %lld\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
            std::fflush(stdout);
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    QTimer::singleShot(timeoutMs, QCoreApplication::instance(), [] {
        std::fprintf(stderr, "no frame showed what was waited for\n");
        QCoreApplication::exit(1);
    });
}

} // namespace benchprobe
