// Opens the about box or the licence page in a window and keeps it on screen, for screenshots:
//   about_gallery <state>
// where <state> is one of the names in `states` below. Prints "ready" once the state is drawn.

#include "qml_harness.h"

#include "ui/about/app_licences.h"
#include "ui/about/licence_list_model.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>

namespace {

// The co_return is never reached, but it makes this a coroutine: the exception is kept in the task
// and comes out when the task is awaited, not when the function is called.
QCoro::Task<QString> unreadable() {
    throw std::runtime_error("missing");
    co_return QString();
}

// Members are destroyed in reverse order, so the harness with its view goes before the model that
// the view points to. open() has to come first, as the other methods use the model it creates.
struct Gallery {
    std::unique_ptr<ui::LicenceListModel> licences;
    uitest::QmlHarness harness;
    QObject *about = nullptr;

    void open(ui::LicenceRegistry registry, QVariantMap extra = {}) {
        licences = std::make_unique<ui::LicenceListModel>(std::move(registry));
        QVariantMap properties = {{QStringLiteral("applicationName"), QStringLiteral("Quillmere")},
                                  {QStringLiteral("versionText"), QStringLiteral("1.0.1 (3)")},
                                  {QStringLiteral("licences"), QVariant::fromValue(licences.get())}};
        // Entries in `extra` replace the defaults of the same name.
        properties.insert(extra);
        about = harness.create(QStringLiteral("AboutDialog"), properties);
        if (!about) return;
        // The spy exists before the call so that the signal cannot be missed. Running into the 2
        // seconds does not stop the program.
        QSignalSpy opened(about, SIGNAL(opened()));
        QMetaObject::invokeMethod(about, "open");
        opened.wait(2000);
    }
    void openPage() {
        harness.click(harness.find(QStringLiteral("view-licenses")));
        // A timeout is only reported; the window still shows whatever state was reached.
        if (!QTest::qWaitFor([this] { return licences->collected(); }, 5000))
            std::fprintf(stderr, "about_gallery: the licences were not collected\n");
        QTest::qWait(300);
    }
    // Scrolls the licence list so that the entry with this heading is at the top.
    void showHeading(const QString &heading) {
        // Rows exist once the licences are collected, so openPage() comes before this. An unknown
        // heading leaves the list where it is.
        for (int row = 0; row < licences->rowCount(); ++row) {
            if (licences->index(row).data(ui::LicenceListModel::TextRole).toString() != heading) continue;
            constexpr int beginning = 0; // ListView.Beginning
            QMetaObject::invokeMethod(harness.find(QStringLiteral("licence-list")), "positionViewAtIndex",
                                      Q_ARG(int, row), Q_ARG(int, beginning));
            return;
        }
    }
};

// The failing entry comes first, so the picture shows its line with an ordinary licence below it.
ui::LicenceRegistry withUnreadableFirst() {
    ui::LicenceRegistry registry;
    registry.add({QStringLiteral("Broken Font")}, [] { return unreadable(); });
    registry.add({QStringLiteral("Noto Sans KR")},
                 ui::utf8FileCollector(QStringLiteral(":/assets/fonts/OFL.txt")));
    return registry;
}

// Functions rather than finished galleries, because this map is built before main() has created
// the application that a window needs. The map is sorted, so the usage text lists the names
// alphabetically.
const std::map<std::string, std::function<void(Gallery &)>> states = {
    {"about", [](Gallery &g) { g.open(ui::appLicences()); }},
    {"about-rtl",
     [](Gallery &g) {
         // Set before the view is created; it needs no reset, as a process shows one state.
         QGuiApplication::setLayoutDirection(Qt::RightToLeft);
         g.open(ui::appLicences());
     }},
    {"licenses-rtl",
     [](Gallery &g) {
         QGuiApplication::setLayoutDirection(Qt::RightToLeft);
         g.open(ui::appLicences());
         g.openPage();
     }},
    {"about-small",
     [](Gallery &g) {
         // Resized first, so the box is laid out for the small window from the start.
         g.harness.window()->resize(360, 300);
         g.open(ui::appLicences());
     }},
    {"licenses",
     [](Gallery &g) {
         g.open(ui::appLicences());
         g.openPage();
     }},
    {"licenses-narrow",
     [](Gallery &g) {
         g.harness.window()->resize(420, 760);
         g.open(ui::appLicences());
         g.openPage();
     }},
    {"licenses-scrolled",
     [](Gallery &g) {
         g.open(ui::appLicences());
         g.openPage();
         g.showHeading(QStringLiteral("QCoro"));
     }},
    {"licenses-unreadable",
     [](Gallery &g) {
         g.open(withUnreadableFirst());
         g.openPage();
     }},
};

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    // A missing argument and an unknown name take the same path to the usage text.
    const auto state = argc > 1 ? states.find(argv[1]) : states.end();
    if (state == states.end()) {
        std::fprintf(stderr, "usage: about_gallery <state>; states:");
        for (const auto &[name, open] : states)
            std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    // Declared after the application, so the window is gone before the application is.
    Gallery gallery;
    state->second(gallery);
    gallery.harness.waitForFrame();
    QTest::qWait(400);
    std::printf("ready\n");
    // Output into a pipe is buffered, and exec() does not return while the window is up; without
    // the flush a waiting script would not see the line.
    std::fflush(stdout);
    return app.exec();
}
