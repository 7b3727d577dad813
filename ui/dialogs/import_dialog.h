#pragma once

#include "notes/note.h"
#include "notes/notes_document.h"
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
// The base is named with its namespace: QML reads the base class by the name written here.
class ImportDialog : public ui::DialogController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ImportDialog is created in C++ with its import callback")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int textLimit READ textLimitValue CONSTANT)
    Q_PROPERTY(QString explanation READ explanation CONSTANT)

public:
    // Answers whether the collection was merged and stored. Telling the user why it was not is the
    // callback's task; the dialog adds only its own inline text.
    using ImportCallback = std::function<QCoro::Task<bool>(notes::NoteList notes)>;

    explicit ImportDialog(ImportCallback onImport, QObject *parent = nullptr);

    // The paste field's limit in user-perceived characters, which the view enforces: as many as the
    // document may take bytes, so the field never stops a document that the reader would take.
    static constexpr int textLimitCharacters = int(notes::maxDocumentBytes);

    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] int textLimitValue() const { return textLimitCharacters; }
    // What an import does, with the document limits that the notes layer applies.
    [[nodiscard]] static QString explanation();

    void setText(const QString &text);

    // Reads the pasted text, then hands the notes to the callback without waiting for its answer.
    Q_INVOKABLE void importDocument();

signals:
    void textChanged();

protected:
    // Turns the pasted text into notes; throws NoteValidationException for a text the notes layer
    // refuses. Virtual so that a failure of another kind can be produced on purpose.
    [[nodiscard]] virtual notes::NoteList readDocument(const QString &text) const;
    [[nodiscard]] QString failureText() const override;

private:
    const ImportCallback m_onImport;
    QString m_text; // the paste field's text
};

} // namespace ui
