/*
 * Decides whether text can serve as a note's link: within the length limit, free of white space,
 * and a strictly parsed http or https URL with a host and no user information.
 */
#include "note.h"

#include <QUrl>

namespace notes {
namespace {

// The white-space class of link text. Unlike trimming it does not hold U+0085.
bool isUrlSpace(char16_t c) {
    // Other control characters do not count as white space here and are left to the strict parse.
    if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    switch (c) {
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

} // namespace

bool isValidNoteUrl(const QString &text) {
    if (text.size() > maxUrlCodeUnits) return false;
    for (QChar c : text) {
        if (isUrlSpace(c.unicode())) return false;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return false;
    const QString scheme = url.scheme();
    if (scheme.compare(u"http", Qt::CaseInsensitive) != 0 &&
        scheme.compare(u"https", Qt::CaseInsensitive) != 0)
        return false;
    return !url.host().isEmpty() && url.userInfo().isEmpty();
}

} // namespace notes
