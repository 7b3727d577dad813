/*
 * Presents a list of notes to a view as rows with named roles, and prepares the texts shown for
 * them. visibleNotes() filters and sorts a collection, and setNotes() turns the difference between
 * the held list and a new one into row removals, insertions and changes, or into a reset. Both
 * data() and noteAt() read from m_notes, so each change to it is announced to the view through the
 * model's begin/end calls or dataChanged.
 */
#include "note_list_model.h"

#include "date_label.h"
#include "notes/text.h"
#include "ui/core/note_titles.h"
#include "ui/text/line_breaks.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace ui {

int NoteListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant NoteListModel::data(const QModelIndex &index, int role) const {
    // An index that is invalid, out of range or has a parent gives an empty QVariant, so at()
    // below stays within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const notes::Note &note = m_notes.at(index.row());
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
    return m_notes.at(row);
}

namespace {

// Ids are not compared: the caller has already paired the notes by id. The body, possibly the
// longest text, comes last.
bool sameContent(const notes::Note &a, const notes::Note &b) {
    return a.updatedAt() == b.updatedAt() && a.title() == b.title() && a.url() == b.url() &&
           a.body() == b.body();
}

} // namespace

// Rows that stay keep their place: the list removes and inserts around them, so a view keeps the
// cards it already made when the search narrows or widens the list, instead of making every
// visible card again as a reset would. A list whose common notes changed order is reset.
void NoteListModel::setNotes(notes::NoteList next) {
    const int before = count();
    QHash<QString, qsizetype> oldRow;
    oldRow.reserve(m_notes.size());
    for (qsizetype row = 0; row < m_notes.size(); ++row)
        oldRow.insert(m_notes.at(row).id(), row);
    QSet<QString> nextIds;
    nextIds.reserve(next.size());
    // Duplicate ids in the old list collapse in the hash and make it smaller than the list. Rows
    // could then not be paired by id, so the list is reset.
    bool keepsOrder = oldRow.size() == m_notes.size();
    qsizetype last = -1;
    for (const notes::Note &note : std::as_const(next)) {
        if (!keepsOrder) break;
        if (nextIds.contains(note.id())) keepsOrder = false;
        nextIds.insert(note.id());
        const qsizetype row = oldRow.value(note.id(), -1);
        if (row < 0) continue;
        // Common notes must appear in rising old rows. From A B C to A X C the rows are 0 and 2,
        // with X skipped, and the order holds; to C A they are 2 and 0, which forces a reset.
        if (row <= last) keepsOrder = false;
        last = row;
    }
    if (!keepsOrder) {
        beginResetModel();
        m_notes = std::move(next);
        endResetModel();
        if (count() != before) emit countChanged();
        return;
    }

    qsizetype i = 0;
    qsizetype j = 0;
    // Here i walks m_notes as it is edited and j walks next. From A B C to A X C: A matches, B is
    // removed at row 1, X is inserted at row 1, then C matches at row 2.
    while (i < m_notes.size() || j < next.size()) {
        if (i < m_notes.size() && !nextIds.contains(m_notes.at(i).id())) {
            qsizetype end = i + 1;
            while (end < m_notes.size() && !nextIds.contains(m_notes.at(end).id()))
                ++end;
            // Both ends are inclusive, and a neighbouring run goes in one step. i stays put, since
            // the next old note moves into its row.
            beginRemoveRows({}, int(i), int(end - 1));
            m_notes.remove(i, end - i);
            endRemoveRows();
            continue;
        }
        if (j < next.size() && !oldRow.contains(next.at(j).id())) {
            qsizetype end = j + 1;
            while (end < next.size() && !oldRow.contains(next.at(end).id()))
                ++end;
            beginInsertRows({}, int(i), int(i + (end - j) - 1));
            // Fills the whole run with copies of its first note; the loop then overwrites the
            // rest.
            m_notes.insert(i, end - j, next.at(j));
            for (qsizetype k = j + 1; k < end; ++k)
                m_notes[i + (k - j)] = next.at(k);
            endInsertRows();
            i += end - j;
            j = end;
            continue;
        }
        // The same note in both lists, at the same place now.
        Q_ASSERT(m_notes.at(i).id() == next.at(j).id());
        if (!sameContent(m_notes.at(i), next.at(j))) {
            m_notes[i] = next.at(j);
            // With no roles named, the view treats all roles of the row as changed.
            emit dataChanged(index(int(i)), index(int(i)));
        }
        ++i;
        ++j;
    }
    // Emitted after the last step, and not when removals and insertions balance out.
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
        if (isLineBreak(c)) {
            // The break that would open a fourth line ends the preview before it: "a\nb\nc\nd"
            // stops at index 5 and gives "a\nb\nc…".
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
    // Newest first. Notes with equal times keep their order from `all`, so ties do not swap
    // between calls on the same collection, which would make setNotes() reset the list.
    std::stable_sort(kept.begin(), kept.end(), [](const notes::Note &a, const notes::Note &b) {
        return a.updatedAt() > b.updatedAt();
    });
    return kept;
}

} // namespace ui
