#include "stderr_capture.h"

#include <QByteArray>
#include <QtGlobal>

namespace testsupport {

StderrCapture::StderrCapture()
    : m_file(std::tmpfile())
    , m_saved(stderr) {
    if (!m_file) qFatal("cannot create a file to capture stderr");
    stderr = m_file;
}

StderrCapture::~StderrCapture() {
    stderr = m_saved;
    std::fclose(m_file);
}

QStringList StderrCapture::linesContaining(const QString &fragment) const {
    std::fflush(m_file);
    QByteArray written;
    std::rewind(m_file);
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, m_file)) > 0;)
        written.append(chunk, qsizetype(n));
    std::fseek(m_file, 0, SEEK_END);
    QStringList matching;
    for (const QByteArray &line : written.split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (text.contains(fragment)) matching.append(text);
    }
    return matching;
}

} // namespace testsupport
