#include "notes_app.h"

#include "desktop_identity.h"

#include "storage/current_user_system_preferences.h"
#include "storage/preferences.h"
#include "storage/preferences_note_store.h"
#include "system_clipboard.h"
#include "ui/about/app_licences.h"
#include "ui/about/licence_list_model.h"
#include "ui/core/logging.h"
#include "ui/home/notes_home.h"
#include "ui/home/notes_home_state.h"
#include "ui/qml_engine.h"
#include "ui/text/composition_echo.h"
#include "ui/theme/fonts.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace ui {

namespace {
constexpr auto applicationTitle = u"Quillmere";
// How long a slow first read may keep the window back before it opens on the loading view.
constexpr std::chrono::milliseconds loadingViewAfter{200};
} // namespace

void installPreferences() {
    // The platform's backend: a JSON file of our own on Linux, the user defaults on macOS.
#ifdef Q_OS_MACOS
    constexpr const char *backend = "SettingsSystemPreferences";
#else
    constexpr const char *backend = "JsonFilePreferences";
#endif
    installPreferences(backend, [] { return storage::currentUserSystemPreferences(); });
}

void installPreferences(const char *backend,
                        const std::function<std::shared_ptr<storage::SystemPreferences>()> &make) {
    // Whatever goes wrong here, start-up goes on: the home screen then reports that the notes
    // could not be read, and nothing is ever written over them.
    QByteArray reason;
    try {
        storage::Preferences::installBackend(make());
        return;
    } catch (const std::exception &error) {
        reason = error.what();
    } catch (...) {
        reason = "an error that is not a std::exception";
    }
    qCWarning(lcUi,
              "the preferences backend %s could not be installed: %s. The app may not work as "
              "expected until %s is removed from the build.",
              backend, reason.constData(), backend);
}

void configureApplication() {
    QGuiApplication::setApplicationName(QString::fromUtf16(applicationTitle));
    QGuiApplication::setApplicationDisplayName(QString::fromUtf16(applicationTitle));
    QGuiApplication::setOrganizationDomain(u"quillmere.org"_s);
    QGuiApplication::setDesktopFileName(QString::fromUtf16(desktopEntryName));
    // The toolkit's own texts (context menus, the licence page) are US English whatever the
    // system's language; the app's own texts are Korean constants.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Once per process: the style cannot change after the first QML that uses it has loaded.
    static const bool styled = [] {
        QQuickStyle::setStyle(u"Material"_s);
        return true;
    }();
    Q_UNUSED(styled);
    CompositionEcho::install();
    static const bool fontsInstalled = installFonts();
    if (!fontsInstalled) qCWarning(lcUi, "the bundled fonts could not be loaded");
}

NotesApp::NotesApp()
    : m_engine(std::make_unique<QQmlApplicationEngine>()) {
}

NotesApp::~NotesApp() {
    // The window and its views before the state they read.
    m_engine.reset();
    delete m_licences;
    delete m_home;
}

std::unique_ptr<NotesApp> NotesApp::start() {
    return launch(std::make_shared<storage::PreferencesNoteStore>(), std::make_shared<SystemClipboard>(),
                  WindowPlace(WindowPlace::defaultFilePath()));
}

std::unique_ptr<NotesApp> NotesApp::start(std::shared_ptr<storage::NoteStore> store,
                                          std::shared_ptr<TextClipboard> clipboard) {
    return launch(std::move(store), std::move(clipboard), std::nullopt);
}

std::unique_ptr<NotesApp> NotesApp::launch(std::shared_ptr<storage::NoteStore> store,
                                           std::shared_ptr<TextClipboard> clipboard,
                                           std::optional<WindowPlace> place) {
    configureApplication();
    std::unique_ptr<NotesApp> app(new NotesApp());
    app->m_home = new NotesHome(std::move(store), std::move(clipboard));
    // The first read runs on the storage worker while the window is being made.
    app->m_home->state()->start();
    // Registers the licences; nothing is read until the licence page opens.
    app->m_licences = new LicenceListModel(appLicences());
    addAppImports(*app->m_engine);
    QVariantMap properties{{u"state"_s, QVariant::fromValue(app->m_home->state())},
                           {u"licences"_s, QVariant::fromValue(app->m_licences)}};
    if (place) {
        // The frame is given before the window is made, so that it opens where it was and keeps
        // that frame once its content is in.
        QList<QRect> screens;
        for (const QScreen *screen : QGuiApplication::screens())
            screens.append(screen->availableGeometry());
        if (const QScreen *primary = QGuiApplication::primaryScreen()) {
            screens.removeOne(primary->availableGeometry());
            screens.prepend(primary->availableGeometry());
        }
        const QRect frame = place->frameToOpen(screens, QSize(1024, 768));
        properties.insert({{u"x"_s, frame.x()},
                           {u"y"_s, frame.y()},
                           {u"width"_s, frame.width()},
                           {u"height"_s, frame.height()}});
        app->m_place = std::move(place);
    }
    app->m_engine->setInitialProperties(properties);
    app->m_engine->load(QUrl(u"qrc:/qt/qml/Quillmere/qml/MainWindow.qml"_s));
    if (QQuickWindow *made = app->window()) nameForDesktop(*made);
    app->showOnceRead();
    return app;
}

void NotesApp::showOnceRead() {
    QQuickWindow *shown = window();
    NotesHomeState *state = m_home->state();
    if (!shown) return;
    // Work that can wait for the first frame (the cards just out of view) starts once it is out.
    // The frame is swapped on the render thread; the window's property is set on this one.
    connect(
        shown, &QQuickWindow::frameSwapped, shown, [shown] { shown->setProperty("drawn", true); },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    if (!state->loading()) {
        shown->show();
        return;
    }
    // Shown when the first read has ended, so that the window's first frame is the notes (or the
    // load error): a window shown at once would draw the loading view for a frame or two and then
    // draw everything again, which under a software OpenGL costs more than the read itself. A read
    // that takes longer than `loadingViewAfter` shows the window with its loading view meanwhile.
    auto *wait = new QTimer(shown);
    wait->setSingleShot(true);
    const auto showNow = [shown, wait] {
        wait->deleteLater();
        if (!shown->isVisible()) shown->show();
    };
    connect(wait, &QTimer::timeout, wait, showNow);
    connect(state, &NotesHomeState::loadingChanged, wait, [state, showNow] {
        if (!state->loading()) showNow();
    });
    wait->start(loadingViewAfter);
}

bool NotesApp::finish(std::chrono::milliseconds limit) {
    if (m_place) {
        if (const QQuickWindow *shown = window()) m_place->keep(*shown);
    }
    NotesHomeState *state = m_home->state();
    if (!state->saving()) return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(state, &NotesHomeState::savingChanged, &loop, [&] {
        if (!state->saving()) loop.quit();
    });
    deadline.start(limit);
    loop.exec();
    return !state->saving();
}

QQuickWindow *NotesApp::window() const {
    const QList<QObject *> roots = m_engine->rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
}

} // namespace ui
