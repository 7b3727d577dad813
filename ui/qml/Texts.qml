pragma Singleton
import QtQml

// The fixed texts that more than one part of the window shows, defined once so that a menu item
// and the dialog it opens, or two buttons of the same meaning, can never say different things. A
// text shown in one place only stays in the view that shows it; texts that state the outcome of a
// rule (validation, save and load messages, counts) come from the C++ that applies the rule.
QtObject {
    readonly property string importNotes: "JSON 가져오기"
    readonly property string exportNotes: "JSON 내보내기"
    readonly property string newNote: "새 메모"
    readonly property string cancel: "취소"
    readonly property string saving: "저장 중..."
}
