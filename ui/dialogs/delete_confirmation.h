#pragma once

#include "notes/note.h"
#include "ui/core/dialog_controller.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ui {

// Asks whether one note should be deleted. It closes with yes ("삭제"), with no ("취소"), or
// without an answer (a click outside, Escape, back); only yes deletes.
// The base is named with its namespace: QML reads the base class by the name written here.
class DeleteConfirmation : public ui::DialogController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("DeleteConfirmation is created in C++ by the home screen")
    Q_PROPERTY(QString text READ text CONSTANT)

public:
    explicit DeleteConfirmation(const notes::Note &note, QObject *parent = nullptr);

    // The question's explanation, which names the note.
    [[nodiscard]] QString text() const { return m_text; }

    // "삭제": closes with the answer yes.
    Q_INVOKABLE void confirm();
    // "취소", or a close without an answer: both end with nothing deleted.
    Q_INVOKABLE void dismiss() { cancel(); }

private:
    const QString m_text;
};

} // namespace ui
