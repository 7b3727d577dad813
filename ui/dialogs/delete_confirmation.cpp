#include "delete_confirmation.h"

#include "ui/core/fixed_text.h"
#include "ui/core/note_titles.h"

namespace ui {

namespace {

constexpr auto headingText = u"메모를 삭제하시겠습니까?";
constexpr auto consequenceText = u" 메모를 삭제합니다. JSON으로 내보낸 사본은 유지됩니다.";
constexpr auto cancelButtonLabel = u"취소";
constexpr auto deleteButtonLabel = u"삭제";

} // namespace

DeleteConfirmation::DeleteConfirmation(const notes::Note &note, QObject *parent)
    : DialogController(parent)
    , _text(u'"' + displayTitle(note) + u'"' + fixedText(consequenceText)) {
}

QString DeleteConfirmation::heading() const {
    return fixedText(headingText);
}

QString DeleteConfirmation::cancelLabel() const {
    return fixedText(cancelButtonLabel);
}

QString DeleteConfirmation::deleteLabel() const {
    return fixedText(deleteButtonLabel);
}

void DeleteConfirmation::confirm() {
    accept();
}

} // namespace ui
