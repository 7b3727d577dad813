#pragma once

#include "storage/note_store.h"
#include "storage/system_preferences.h"

#include "window_place.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QQmlApplicationEngine;
class QQuickWindow;

namespace ui {

class LicenceListModel;
class NotesHome;
class TextClipboard;

// The preferences installation step: puts the system preferences store behind the shared
// preferences. Runs once, before the App starts. A failure is one line on stderr and start-up goes
// on: the home screen then shows its load error instead of notes.
void installPreferences();
// The same step with another backend: `backend` is the name the failure line gives it, and `make`
// builds it. Whatever `make` or the installation throws is caught.
void installPreferences(const char *backend,
                        const std::function<std::shared_ptr<storage::SystemPreferences>()> &make);

// The App's root: the application's settings (title, fixed light theme, US English for the
// toolkit's own texts, fonts, licences), the home screen over its store and the main window.
class NotesApp : public QObject {
    Q_OBJECT

public:
    // The app as the program starts it: the notes kept in the user's preferences, the desktop's
    // clipboard.
    static std::unique_ptr<NotesApp> start();
    // The same over another store and clipboard (tests and tools).
    static std::unique_ptr<NotesApp> start(std::shared_ptr<storage::NoteStore> store,
                                           std::shared_ptr<TextClipboard> clipboard);
    ~NotesApp() override;

    // What the program does once the last window has closed: keeps the window's place (started
    // by start() only), then lets a write that is under way finish, waiting at most `limit`.
    // False when a write was still under way at the limit.
    bool finish(std::chrono::milliseconds limit);

    [[nodiscard]] QQuickWindow *window() const;
    [[nodiscard]] NotesHome *home() const { return m_home; }
    [[nodiscard]] QQmlApplicationEngine &engine() const { return *m_engine; }

private:
    NotesApp();
    static std::unique_ptr<NotesApp> launch(std::shared_ptr<storage::NoteStore> store,
                                            std::shared_ptr<TextClipboard> clipboard,
                                            std::optional<WindowPlace> place);
    // Shows the window once the first read of the notes has ended, or after a short wait.
    void showOnceRead();

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    NotesHome *m_home = nullptr;
    LicenceListModel *m_licences = nullptr;
    std::optional<WindowPlace> m_place;
};

// Sets what the application object must know before any window exists: names, style, locale and
// fonts. Called by start(); safe to call more than once.
void configureApplication();

} // namespace ui
