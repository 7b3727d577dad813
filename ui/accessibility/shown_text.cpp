#include "shown_text.h"

#include <QTextLayout>
// Qt's private text item, checked against Qt 6.4.2 (Debian 12) and 6.8.2 (Debian 13): the .deb
// depends on exactly the Qt it was built against (packaging/CMakeLists.txt).
#include <QtQuick/private/qquicktext_p.h>
#include <QtQuick/private/qquicktext_p_p.h>

namespace ui {

QString ShownText::of(QQuickItem *item) {
    auto *text = qobject_cast<QQuickText *>(item);
    if (!text) return item ? item->property("text").toString() : QString();
    const QQuickTextPrivate *d = QQuickTextPrivate::get(text);
    if (!text->truncated() || d->richText || d->styledText) return text->text();

    // The item draws the first of the lines it shows from its layout, which may hold more lines
    // than it shows, and the last one cut and ended with the ellipsis, laid out on its own.
    const QTextLayout &layout = d->layout;
    const int whole = qMin(layout.lineCount(), d->elideLayout ? d->lineCount - 1 : d->lineCount);
    qsizetype end = 0;
    if (whole > 0) {
        const QTextLine last = layout.lineAt(whole - 1);
        end = last.textStart() + last.textLength();
    }
    QString shown = layout.text().left(end);
    if (d->elideLayout) shown += d->elideLayout->text();
    shown.replace(QChar::LineSeparator, u'\n');
    return shown;
}

} // namespace ui
