#pragma once

#include <QString>
#include <QStringView>

namespace notes {

// White space removed by trimming: every note field, the editor's validators and the search text.
[[nodiscard]] bool isTrimmedSpace(char16_t c);
[[nodiscard]] QString trimmed(const QString &text);
[[nodiscard]] QStringView trimmed(QStringView text);

// Bytes of the UTF-8 form of the text, an unpaired surrogate counted as U+FFFD (three bytes).
[[nodiscard]] qsizetype utf8Length(QStringView text);

} // namespace notes
