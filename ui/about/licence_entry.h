#pragma once

#include <QStringList>

namespace ui {

// One licence as the licence page lists it: the packages it covers and its text, one paragraph
// per line of the original text. An entry whose text could not be read has no paragraphs.
class LicenceEntry {
public:
    LicenceEntry(QStringList packages, QStringList paragraphs);
    [[nodiscard]] static LicenceEntry unreadable(QStringList packages);

    [[nodiscard]] const QStringList &packages() const { return m_packages; }
    [[nodiscard]] const QStringList &paragraphs() const { return m_paragraphs; }
    [[nodiscard]] bool isReadable() const { return m_readable; }

private:
    LicenceEntry(QStringList packages, QStringList paragraphs, bool readable);

    QStringList m_packages;
    QStringList m_paragraphs;
    bool m_readable;
};

using LicenceEntryList = QList<LicenceEntry>;

// The paragraphs of a licence text: the text split at its line breaks (LF, CR LF or CR), blank
// lines kept as empty paragraphs. A final line break ends the last paragraph rather than starting
// an empty one.
[[nodiscard]] QStringList licenceParagraphs(const QString &text);

} // namespace ui
