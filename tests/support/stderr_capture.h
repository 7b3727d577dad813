#pragma once

#include <QString>
#include <QStringList>

#include <QtGlobal>

#include <cstdio>

namespace testsupport {

// Sends what the app reports into a temporary file while it lives, so that a test can read the lines
// that unexpected errors produce: the messages of the logging categories, as Qt's default handler
// writes them ("quillmere.ui: ..."), and what is written through the stderr stream. Only the stdio
// stream is swapped, not the descriptor, so a sanitizer report still reaches the terminal if the
// test crashes meanwhile. While it lives, the test's own message handler (and its failOnWarning)
// does not see the captured messages.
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
    QtMessageHandler m_savedHandler = nullptr;
};

} // namespace testsupport
