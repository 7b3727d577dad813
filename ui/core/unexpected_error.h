#pragma once

#include <exception>

namespace ui {

// Reports an error that nobody handled: one line on stderr; the program goes on. Every task started
// from a slot or from QML ends in one of these, so that no exception unwinds into the event loop.
void reportUnexpectedError(const char *where, const std::exception &error) noexcept;
void reportUnexpectedError(const char *where) noexcept; // for catch (...)

} // namespace ui
