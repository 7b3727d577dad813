#include "notes_app.h"

#include "storage/preferences.h"
#include "storage/preferences_note_store.h"
#include "storage/settings_system_preferences.h"
#include "system_clipboard.h"
#include "ui/about/app_licences.h"
#include "ui/about/licence_list_model.h"
#include "ui/home/notes_home.h"
#include "ui/home/notes_home_state.h"
#include "ui/qml_engine.h"
#include "ui/text/composition_echo.h"
#include "ui/theme/fonts.h"

#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QUrl>

#include <cstdio>

namespace ui {

namespace {
constexpr auto applicationTitle = u"Quillmere";
}

void installPreferences() {
    try {
        storage::Preferences::installBackend(storage::SettingsSystemPreferences::forCurrentUser());
    } catch (const std::exception &error) {
        std::fprintf(stderr,
                     "quillmere: the preferences store could not be installed (%s); the app may not "
                     "work as expected until it can be\n",
                     error.what());
    }
}

void configureApplication() {
    QGuiApplication::setApplicationName(QString::fromUtf16(applicationTitle));
    QGuiApplication::setApplicationDisplayName(QString::fromUtf16(applicationTitle));
    QGuiApplication::setOrganizationDomain(u"quillmere.org"_qs);
    // The toolkit's own texts (context menus, the licence page) are US English whatever the
    // system's language; the app's own texts are Korean constants.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Once per process: the style cannot change after the first QML that uses it has loaded.
    static const bool styled = [] {
        QQuickStyle::setStyle(u"Material"_qs);
        return true;
    }();
    Q_UNUSED(styled);
    CompositionEcho::install();
    static const bool fontsInstalled = installFonts();
    if (!fontsInstalled) std::fprintf(stderr, "quillmere: the bundled fonts could not be loaded\n");
}

NotesApp::NotesApp()
    : _engine(std::make_unique<QQmlApplicationEngine>()) {
}

NotesApp::~NotesApp() {
    // The window and its views before the state they read.
    _engine.reset();
    delete _licences;
    delete _home;
}

std::unique_ptr<NotesApp> NotesApp::start() {
    return start(std::make_shared<storage::PreferencesNoteStore>(), std::make_shared<SystemClipboard>());
}

std::unique_ptr<NotesApp> NotesApp::start(std::shared_ptr<storage::NoteStore> store,
                                          std::shared_ptr<TextClipboard> clipboard) {
    configureApplication();
    std::unique_ptr<NotesApp> app(new NotesApp());
    app->_home = new NotesHome(std::move(store), std::move(clipboard));
    // Registers the licences; nothing is read until the licence page opens.
    app->_licences = new LicenceListModel(appLicences());
    addAppImports(*app->_engine);
    app->_engine->setInitialProperties({{u"state"_qs, QVariant::fromValue(app->_home->state())},
                                        {u"licences"_qs, QVariant::fromValue(app->_licences)}});
    app->_engine->load(QUrl(u"qrc:/qt/qml/Quillmere/qml/MainWindow.qml"_qs));
    app->_home->state()->start();
    return app;
}

QQuickWindow *NotesApp::window() const {
    const QList<QObject *> roots = _engine->rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
}

} // namespace ui
