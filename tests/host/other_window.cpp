// Another program's window, for the checks where the focus must be elsewhere before a later start
// asks for ours: a plain window named "Other window", open until the process is ended.

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

namespace {
class Plain : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent *) override {
        QPainter(this).fillRect(QRect(QPoint(), size()), Qt::darkCyan);
    }
};
} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quillmere.OtherWindow"));
    Plain window;
    window.setTitle(QStringLiteral("Other window"));
    window.resize(400, 300);
    window.show();
    window.requestActivate();
    return QGuiApplication::exec();
}
