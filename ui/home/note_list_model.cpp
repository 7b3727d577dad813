#include "note_list_model.h"

#include "date_label.h"
#include "note_titles.h"
#include "notes/text.h"

#include <algorithm>

namespace ui {

int NoteListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant NoteListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const notes::Note &note = _notes.at(index.row());
    switch (role) {
    case IdRole:
        return note.id();
    case TitleRole:
        return displayTitle(note);
    case BodyRole:
        return note.body();
    case UrlRole:
        return note.url().value_or(QString());
    case DateRole:
        return formatDate(note.updatedAt());
    default:
        return {};
    }
}

QHash<int, QByteArray> NoteListModel::roleNames() const {
    return {
        {IdRole, "noteId"}, {TitleRole, "title"}, {BodyRole, "body"}, {UrlRole, "url"}, {DateRole, "dateLabel"},
    };
}

std::optional<notes::Note> NoteListModel::noteAt(int row) const {
    if (row < 0 || row >= count()) return std::nullopt;
    return _notes.at(row);
}

void NoteListModel::setNotes(notes::NoteList notes) {
    const int before = count();
    beginResetModel();
    _notes = std::move(notes);
    endResetModel();
    if (count() != before) emit countChanged();
}

notes::NoteList NoteListModel::visibleNotes(const notes::NoteList &all, const QString &query) {
    const QString needle = notes::trimmed(query);
    notes::NoteList kept;
    kept.reserve(all.size());
    for (const notes::Note &note : all) {
        if (note.matches(needle)) kept.append(note);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const notes::Note &a, const notes::Note &b) { return a.updatedAt() > b.updatedAt(); });
    return kept;
}

} // namespace ui
