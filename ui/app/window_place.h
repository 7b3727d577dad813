#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

class QWindow;

namespace ui {

// Where the main window was last: its frame on the desktop, kept in a small file of its own
// beside the notes' file, so that moving the window never writes the notes.
class WindowPlace {
public:
    // The file in the user's config folder.
    static QString defaultFilePath();

    explicit WindowPlace(QString filePath);

    // The frame to open with: the last one kept, made to fit the screen it is mostly on; or the
    // default size centred on the primary screen when none was kept or it lies off every screen.
    [[nodiscard]] QRect frameToOpen(const QList<QRect> &screens, QSize defaultSize) const;
    // Keeps the window's frame for the next start. Nothing is written when it has not changed.
    void keep(const QWindow &window) const;

    // The frame to keep for a window now at `current`. Where the display server does not tell a
    // client where its window is (Wayland), the position read is meaningless: the kept one stays
    // (a frame kept in an X11 session survives), or with none kept the default place for that size
    // is kept. `screens` as for fit().
    [[nodiscard]] static QRect toKeep(std::optional<QRect> kept, QRect current, bool positionKnown,
                                      const QList<QRect> &screens);

    // The pure rule behind frameToOpen; screens are available geometries, the primary first.
    [[nodiscard]] static QRect fit(std::optional<QRect> kept, const QList<QRect> &screens, QSize defaultSize);

private:
    [[nodiscard]] std::optional<QRect> kept() const;

    QString m_filePath;
};

} // namespace ui
