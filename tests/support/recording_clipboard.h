#pragma once

#include "ui/home/text_clipboard.h"

#include <QString>

namespace testsupport {

// A clipboard that keeps what was copied, or refuses every copy while `works` is false.
class RecordingClipboard final : public ui::TextClipboard {
public:
    bool works = true;
    QString text;

    [[nodiscard]] bool setText(const QString &value) override {
        if (works) text = value;
        return works;
    }
};

} // namespace testsupport
