#pragma once

#include "json_value.h"

#include <QStringView>

#include <exception>

namespace notes {

// The text is not JSON (RFC 8259).
class JsonSyntaxError : public std::exception {
public:
    [[nodiscard]] const char *what() const noexcept override { return "invalid JSON"; }
};

// Reads a whole JSON text strictly and keeps what the notes document is made of: the root, its
// "schemaVersion" and "notes" members, the first elements of "notes" up to `keptElements`, and in
// object elements the members named in `noteKeys`. Any other value is checked and dropped, without
// recursion, so no nesting depth can exhaust the stack. Throws JsonSyntaxError.
[[nodiscard]] JsonValue readNotesDocumentJson(QStringView text, qsizetype keptElements);

} // namespace notes
