#pragma once

#include "notes/note.h"

#include <QAbstractListModel>

namespace ui {

// The notes the home screen lists: those that match the search, newest first. The home state
// hands it a new list whenever the collection or the search text changes.
class NoteListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,   // the title, or "제목 없는 메모" when it is empty
        BodyRole,    // the body as stored; empty when there is none
        UrlRole,     // the link; empty when there is none
        DateRole,    // the date label of the last change, in local time
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return int(_notes.size()); }
    [[nodiscard]] const notes::NoteList &notes() const { return _notes; }
    // The note shown in that row, or none for a row that does not exist.
    [[nodiscard]] std::optional<notes::Note> noteAt(int row) const;

    void setNotes(notes::NoteList notes);

    // The visible list: the notes that match the trimmed query, in collection order, then a stable
    // sort newest first, so that notes changed at the same instant keep their collection order.
    [[nodiscard]] static notes::NoteList visibleNotes(const notes::NoteList &all, const QString &query);

signals:
    void countChanged();

private:
    notes::NoteList _notes;
};

} // namespace ui
