/*
 * Carries the launcher's tokens between two processes as one line of text. Values leave the
 * environment unfiltered; the same test is applied to them when the line is written and again,
 * after decoding, when it is read. Writer and reader share the two names below, so both ends must
 * agree on them.
 */
#include "launch_tokens.h"

#include <QList>

#include <algorithm>

namespace {

constexpr char activationName[] = "xdg-activation";
constexpr char startupName[] = "startup-id";
// Tokens seen in practice are a few dozen characters (a UUID, or the launcher's name, its process
// and the X server time).
constexpr qsizetype maxTokenLength = 1024;

// Spaces, control characters and bytes outside ASCII fail whether char is signed or not: such a
// byte is then either negative or above 0x7f.
bool plausible(const QByteArray &token) {
    if (token.isEmpty() || token.size() > maxTokenLength) return false;
    return std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

} // namespace

LaunchTokens LaunchTokens::fromEnvironment() {
    return {qgetenv("XDG_ACTIVATION_TOKEN"), qgetenv("DESKTOP_STARTUP_ID")};
}

QByteArray LaunchTokens::request() const {
    QByteArray line = "activate";
    const auto add = [&line](const char *name, const QByteArray &value) {
        if (plausible(value)) line += ' ' + QByteArray(name) + '=' + value.toPercentEncoding();
    };
    add(activationName, activationToken);
    add(startupName, startupId);
    return line + '\n';
}

std::optional<LaunchTokens> LaunchTokens::fromRequest(QByteArrayView line) {
    if (!line.endsWith('\n') || line.size() > maxRequestLength) return std::nullopt;
    const QList<QByteArray> words = line.chopped(1).toByteArray().split(' ');
    if (words.first() != "activate") return std::nullopt;
    LaunchTokens tokens;
    // Words without "=" and unknown names are passed over, and a repeated name keeps its last
    // plausible value. A bare "activate" still yields tokens, both empty.
    for (qsizetype i = 1; i < words.size(); ++i) {
        const qsizetype equals = words[i].indexOf('=');
        if (equals < 0) continue;
        const QByteArray name = words[i].left(equals);
        const QByteArray value = QByteArray::fromPercentEncoding(words[i].mid(equals + 1));
        if (!plausible(value)) continue;
        if (name == activationName)
            tokens.activationToken = value;
        else if (name == startupName)
            tokens.startupId = value;
    }
    return tokens;
}
