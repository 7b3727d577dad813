/*
 * Builds licence entries, readable or not, and splits licence texts into paragraphs.
 */
#include "licence_entry.h"

#include <QRegularExpression>

namespace ui {

LicenceEntry::LicenceEntry(QStringList packages, QStringList paragraphs)
    : LicenceEntry(std::move(packages), std::move(paragraphs), true) {
}

LicenceEntry::LicenceEntry(QStringList packages, QStringList paragraphs, bool readable)
    : m_packages(std::move(packages))
    , m_paragraphs(std::move(paragraphs))
    , m_readable(readable) {
}

LicenceEntry LicenceEntry::unreadable(QStringList packages) {
    return LicenceEntry(std::move(packages), {}, false);
}

QStringList licenceParagraphs(const QString &text) {
    if (text.isEmpty()) return {};
    // CR LF comes first so that it counts as one break, not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList paragraphs = text.split(lineBreak);
    // "a\n" splits into "a" and ""; the empty end goes. "a\n\n" keeps one blank paragraph.
    if (paragraphs.last().isEmpty()) paragraphs.removeLast();
    return paragraphs;
}

} // namespace ui
