/*
 * Builds the explanation once, at construction, from the note's displayed title; confirming only
 * records the yes and closes, and deletes nothing itself.
 */
#include "delete_confirmation.h"

#include "ui/core/fixed_text.h"
#include "ui/core/note_titles.h"

namespace ui {

namespace {

constexpr auto consequenceText = u" 메모를 삭제합니다. JSON으로 내보낸 사본은 유지됩니다.";

} // namespace

DeleteConfirmation::DeleteConfirmation(const notes::Note &note, QObject *parent)
    : DialogController(parent)
    , m_text(u'"' + displayTitle(note) + u'"' + fixedText(consequenceText)) {
}

void DeleteConfirmation::confirm() {
    accept();
}

} // namespace ui
