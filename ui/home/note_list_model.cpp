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
        return bodyPreview(note.body());
    case UrlRole:
        return note.url().value_or(QString());
    case DateRole:
        return formatDate(note.updatedAt());
    case UntitledRole:
        return note.title().isEmpty();
    default:
        return {};
    }
}

QHash<int, QByteArray> NoteListModel::roleNames() const {
    return {
        {IdRole, "noteId"}, {TitleRole, "title"},    {BodyRole, "body"},
        {UrlRole, "url"},   {DateRole, "dateLabel"}, {UntitledRole, "untitled"},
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

QString NoteListModel::bodyPreview(const QString &body) {
    // Three lines of the widest card (860 pixels less its padding) hold far fewer characters.
    constexpr qsizetype maximumCharacters = 1000;
    constexpr int maximumLines = 3;
    qsizetype end = 0;
    int lines = 1;
    while (end < body.size() && end < maximumCharacters) {
        const char16_t c = body.at(end).unicode();
        if (c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029) {
            if (lines == maximumLines) break;
            ++lines;
            // A CR LF pair is one line break.
            if (c == u'\r' && end + 1 < body.size() && body.at(end + 1) == u'\n') ++end;
        }
        ++end;
    }
    if (end >= body.size()) return body;
    // Never split a surrogate pair.
    if (end > 0 && body.at(end - 1).isHighSurrogate()) --end;
    return body.left(end) + u'…';
}

notes::NoteList NoteListModel::visibleNotes(const notes::NoteList &all, const QString &query) {
    const QString needle = notes::trimmed(query);
    notes::NoteList kept;
    kept.reserve(all.size());
    for (const notes::Note &note : all) {
        if (note.matches(needle)) kept.append(note);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const notes::Note &a, const notes::Note &b) {
        return a.updatedAt() > b.updatedAt();
    });
    return kept;
}

} // namespace ui
