#pragma once

#include "notes/note.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace ui {

// The notes the home screen lists: those that match the search, newest first. The home state
// hands it a new list whenever the collection or the search text changes.
class NoteListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The list model belongs to the home state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,    // the title, or "제목 없는 메모" when it is empty
        BodyRole,     // the body's first three lines, "…" after them when more follow; empty when none
        UrlRole,      // the link; empty when there is none
        DateRole,     // the date label of the last change, in local time
        UntitledRole, // true when the title shown is the placeholder for a note without one
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return int(m_notes.size()); }
    [[nodiscard]] const notes::NoteList &notes() const { return m_notes; }
    // The note shown in that row, or none for a row that does not exist.
    [[nodiscard]] std::optional<notes::Note> noteAt(int row) const;

    void setNotes(notes::NoteList notes);

    // The visible list: the notes that match the trimmed query, in collection order, then a stable
    // sort newest first, so that notes changed at the same instant keep their collection order.
    [[nodiscard]] static notes::NoteList visibleNotes(const notes::NoteList &all, const QString &query);

    // What a card shows of a body: at most three lines, and no more text than three lines of the
    // widest card can hold, with "…" where it was cut. The card's own eliding still cuts a long
    // wrapped line; this makes the cut visible when the body's own line breaks end the third line,
    // and keeps the card's layout work independent of the body's length.
    [[nodiscard]] static QString bodyPreview(const QString &body);

signals:
    void countChanged();

private:
    notes::NoteList m_notes;
};

} // namespace ui
