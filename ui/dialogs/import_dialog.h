#pragma once

#include "notes/note.h"
#include "ui/core/dialog_controller.h"

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace ui {

// The state of the dialog into which the user pastes a notes document. It reads the text into a
// validated collection, shows any validation message inline, and hands a valid collection to the
// import callback; it closes when the callback answers true and keeps the text when it answers
// false. It neither merges nor stores.
class ImportDialog : public DialogController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ImportDialog is created in C++ with its import callback")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString importLabel READ importLabel NOTIFY savingChanged)
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString explanation READ explanation CONSTANT)
    Q_PROPERTY(QString fieldLabel READ fieldLabel CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(int textLimit READ textLimitValue CONSTANT)

public:
    // Answers whether the collection was merged and stored. Telling the user why it was not is the
    // callback's task; the dialog adds only its own inline text.
    using ImportCallback = std::function<QCoro::Task<bool>(notes::NoteList notes)>;

    explicit ImportDialog(ImportCallback onImport, QObject *parent = nullptr);

    // The paste field's limit in user-perceived characters; the view enforces it.
    static constexpr int textLimit = 2097152;

    [[nodiscard]] QString text() const { return _controller; }
    [[nodiscard]] QString importLabel() const;
    [[nodiscard]] QString heading() const;
    [[nodiscard]] QString explanation() const;
    [[nodiscard]] QString fieldLabel() const;
    [[nodiscard]] QString cancelLabel() const;
    [[nodiscard]] int textLimitValue() const { return textLimit; }

    void setText(const QString &text);

    // Reads the pasted text, then hands the notes to the callback without waiting for its answer.
    Q_INVOKABLE void _import();

signals:
    void textChanged();

protected:
    // Turns the pasted text into notes; throws NoteValidationException for a text the notes layer
    // refuses. Virtual so that a failure of another kind can be produced on purpose.
    [[nodiscard]] virtual notes::NoteList readDocument(const QString &text) const;
    [[nodiscard]] QString failureText() const override;

private:
    const ImportCallback onImport;
    QString _controller; // the paste field's text
};

} // namespace ui
