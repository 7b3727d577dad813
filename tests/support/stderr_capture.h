#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

namespace testsupport {

// Sends what is written through the stderr stream into a temporary file while it lives, so that a
// test can read the lines that unexpected errors produce. Only the stdio stream is swapped, not the
// descriptor, so a sanitizer report still reaches the terminal if the test crashes meanwhile.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // The lines written so far that contain `fragment`.
    [[nodiscard]] QStringList linesContaining(const QString &fragment) const;

private:
    std::FILE *m_file = nullptr;
    std::FILE *m_saved = nullptr;
};

} // namespace testsupport
