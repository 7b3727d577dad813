#include "unexpected_error.h"

#include "logging.h"

#include <cstdio>
#include <cstring>

namespace ui {

namespace {

constexpr const char *unknownError = "unknown error";

// The length of the longest prefix of text[0, length) that ends on a whole UTF-8 character, so that
// a message cut to fit the buffer shows no broken glyph.
std::size_t wholeUtf8Prefix(const char *text, std::size_t length) noexcept {
    const auto byte = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t start = length;
    while (start > 0 && (byte(start - 1) & 0xC0) == 0x80)
        --start;
    if (start == 0 || (byte(start - 1) & 0x80) == 0) return length;
    const unsigned char lead = byte(start - 1);
    const std::size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return length - (start - 1) >= needed ? length : start - 1;
}

// Formats into a fixed buffer, so that the line is whole and cut to length before anything else
// happens, then hands it to the logging category. The error being reported may be std::bad_alloc:
// if logging cannot allocate either, the line goes to stderr in one write, without the category.
void writeLine(const char *where, const char *what) noexcept {
    char line[1024];
    // The whole line, with the category's name and ": " in front, stays under 1 KiB.
    const std::size_t room = sizeof line - 1 - std::strlen(lcUi().categoryName()) - 2;
    const int wanted = std::snprintf(line, room, "unexpected error in %s: %s", where ? where : "?",
                                     what ? what : unknownError);
    if (wanted < 0) return;
    std::size_t length = std::strlen(line);
    if (static_cast<std::size_t>(wanted) > length) length = wholeUtf8Prefix(line, length);
    for (std::size_t i = 0; i < length; ++i) {
        if (line[i] == '\n' || line[i] == '\r') line[i] = ' ';
    }
    line[length] = '\0';
    try {
        qCWarning(lcUi, "%s", line);
        return;
    } catch (...) {
    }
    line[length] = '\n';
    std::fwrite(line, 1, length + 1, stderr);
    std::fflush(stderr);
}

} // namespace

void reportUnexpectedError(const char *where, const std::exception &error) noexcept {
    writeLine(where, error.what());
}

void reportUnexpectedError(const char *where) noexcept {
    writeLine(where, unknownError);
}

} // namespace ui
