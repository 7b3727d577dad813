/*
 * Captures log messages and stderr output by pointing the stderr stream at a temporary file and
 * installing a handler that writes there. The destructor undoes both, and linesContaining() reads
 * the file back in between.
 */
#include "stderr_capture.h"

#include <QByteArray>
#include <QtGlobal>

namespace testsupport {

namespace {

// One capture at a time: the handler writes where the stream points.
void writeMessage(QtMsgType, const QMessageLogContext &context, const QString &message) {
    const QByteArray line =
        (context.category && *context.category && qstrcmp(context.category, "default") != 0
             ? QByteArray(context.category) + ": "
             : QByteArray()) +
        message.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
}

} // namespace

StderrCapture::StderrCapture()
    : m_file(std::tmpfile())
    , m_saved(stderr) {
    // Checked before the swap, so this message still goes to the real stderr.
    if (!m_file) qFatal("cannot create a file to capture stderr");
    stderr = m_file;
    m_savedHandler = qInstallMessageHandler(writeMessage);
}

StderrCapture::~StderrCapture() {
    // The file is closed last, when neither the handler nor the stream can lead to it any more.
    qInstallMessageHandler(m_savedHandler);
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
    // Back to the end, so that later messages are appended; the C library also requires such a
    // reposition between reading and writing.
    std::fseek(m_file, 0, SEEK_END);
    QStringList matching;
    for (const QByteArray &line : written.split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (text.contains(fragment)) matching.append(text);
    }
    return matching;
}

} // namespace testsupport
