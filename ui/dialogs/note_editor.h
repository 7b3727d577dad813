#pragma once

#include "notes/note.h"
#include "ui/core/dialog_controller.h"

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace ui {

// The state of the dialog in which the user writes a new note or changes one. It checks the title
// and the link only when a save is asked for, hands the three texts as typed to the save callback
// and closes when the callback answers true; on false it stays open with an inline error and keeps
// the input. It never builds a Note itself.
// The base is named with its namespace: QML reads the base class by the name written here.
class NoteEditor : public ui::DialogController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("NoteEditor is created in C++ with its save callback")
    Q_PROPERTY(bool isNew READ isNew CONSTANT)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString body READ body WRITE setBody NOTIFY bodyChanged)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString titleError READ titleError NOTIFY validationChanged)
    Q_PROPERTY(QString urlError READ urlError NOTIFY validationChanged)
    Q_PROPERTY(int titleLimit READ titleLimitValue CONSTANT)
    Q_PROPERTY(int bodyLimit READ bodyLimitValue CONSTANT)
    Q_PROPERTY(int urlLimit READ urlLimitValue CONSTANT)

public:
    // Answers whether the note built from the three texts was stored. Telling the user why it was
    // not is the callback's task; the editor adds only its own inline text.
    using SaveCallback = std::function<QCoro::Task<bool>(QString title, QString body, QString url)>;

    // Without a note the editor writes a new one; with one, its fields start from that note.
    NoteEditor(std::optional<notes::Note> note, SaveCallback onSave, QObject *parent = nullptr);

    // Field limits in user-perceived characters, which the view enforces as the user types: as many
    // characters as the note allows code units. A character takes at least one code unit, so a
    // field never stops the user before the note would, and the note's own check decides.
    static constexpr int titleLimitCharacters = int(notes::maxTitleCodeUnits);
    static constexpr int bodyLimitCharacters = int(notes::maxBodyCodeUnits);
    static constexpr int urlLimitCharacters = int(notes::maxUrlCodeUnits);

    // Whether the editor writes a new note rather than changing one.
    [[nodiscard]] bool isNew() const { return m_isNew; }
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString body() const { return m_body; }
    [[nodiscard]] QString url() const { return m_url; }
    [[nodiscard]] QString titleError() const { return m_titleError; }
    [[nodiscard]] QString urlError() const { return m_urlError; }
    [[nodiscard]] int titleLimitValue() const { return titleLimitCharacters; }
    [[nodiscard]] int bodyLimitValue() const { return bodyLimitCharacters; }
    [[nodiscard]] int urlLimitValue() const { return urlLimitCharacters; }

    void setTitle(const QString &title);
    void setBody(const QString &body);
    void setUrl(const QString &url);

    // Validates, then hands the texts to the callback without waiting for its answer.
    Q_INVOKABLE void save();

signals:
    void titleChanged();
    void bodyChanged();
    void urlChanged();
    void validationChanged();

protected:
    [[nodiscard]] QString failureText() const override;

private:
    [[nodiscard]] bool validate();

    const SaveCallback m_onSave;
    const bool m_isNew;
    QString m_title;
    QString m_body;
    QString m_url;
    QString m_titleError;
    QString m_urlError;
};

} // namespace ui
