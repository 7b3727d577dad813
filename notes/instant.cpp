/*
 * Reads the system clock, cuts it to whole microseconds and marks the result as UTC.
 */
#include "instant.h"

#include <chrono>

namespace notes {

Instant Instant::nowUtc() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return fromMicrosecondsSinceEpoch(std::chrono::duration_cast<std::chrono::microseconds>(now).count(),
                                      true);
}

} // namespace notes
