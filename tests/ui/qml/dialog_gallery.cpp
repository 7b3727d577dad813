// Opens one state of a dialog in a window and keeps it on screen, for screenshots:
//   dialog_gallery <state>
// where <state> is one of the names in `states` below. Prints "ready" once the state is drawn.

#include "answer_gate.h"
#include "qml_harness.h"

#include "note_fixtures.h"
#include "notes/notes.h"
#include "ui/dialogs/import_dialog.h"
#include "ui/dialogs/note_editor.h"

#include <QGuiApplication>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <functional>
#include <map>

namespace {

struct Gallery {
    testsupport::AnswerGate gate;
    std::unique_ptr<QObject> controller;
    uitest::QmlHarness harness;

    QObject *open(const QString &type, const QString &property, QObject *object) {
        QObject *view = harness.create(type, {{property, QVariant::fromValue(object)}});
        QMetaObject::invokeMethod(view, "open");
        QSignalSpy opened(view, SIGNAL(opened()));
        opened.wait(2000);
        return view;
    }
    ui::NoteEditor *editor(std::optional<notes::Note> note) {
        auto *editor =
            new ui::NoteEditor(std::move(note), [this](QString, QString, QString) { return gate.wait(); });
        controller.reset(editor);
        open(QStringLiteral("NoteEditorView"), QStringLiteral("dialog"), editor);
        return editor;
    }
    QQuickItem *item(const char *identifier) const { return harness.find(QString::fromLatin1(identifier)); }
    void settle() { QTest::qWait(400); }
};

notes::Note existingNote() {
    return fixtures::makeNote(QStringLiteral("n1"), QStringLiteral("주간 회의 준비"), 0,
                              QStringLiteral("발표 자료 검토하기\n회의실 예약 확인\n참석자에게 일정 공유"),
                              QStringLiteral("https://example.com/meetings/weekly"));
}

// The import dialog open with the whole Korean collection pasted, the cursor in its middle.
void pasteWholeCollection(Gallery &g) {
    auto *dialog = new ui::ImportDialog([&g](notes::NoteList) { return g.gate.wait(); });
    g.controller.reset(dialog);
    g.open(QStringLiteral("ImportDialogView"), QStringLiteral("dialog"), dialog);
    QQuickItem *field = g.item("import-json");
    g.harness.click(field);
    const QString document = fixtures::koreanDocument();
    g.harness.paste(document);
    field->setProperty("cursorPosition", int(document.size() / 2));
}

const std::map<std::string, std::function<void(Gallery &)>> states = {
    {"editor-new", [](Gallery &g) { g.editor(std::nullopt); }},
    {"editor-editing",
     [](Gallery &g) {
         g.editor(existingNote());
         g.harness.click(g.item("note-body"));
         g.harness.key(Qt::Key_End, Qt::ControlModifier);
         g.harness.key(Qt::Key_Return);
         g.harness.type(QStringLiteral("회의록 작성"));
     }},
    {"editor-messages",
     [](Gallery &g) {
         ui::NoteEditor *editor = g.editor(std::nullopt);
         g.harness.type(QStringLiteral("링크 모음"));
         g.harness.click(g.item("save-note"));
         g.gate.release(testsupport::AnswerGate::Refuse);
         g.settle();
         editor->setTitle(QStringLiteral("   "));
         g.harness.click(g.item("note-url"));
         g.harness.type(QStringLiteral("ftp://example.com/files"));
         g.harness.click(g.item("save-note"));
     }},
    {"editor-saving",
     [](Gallery &g) {
         g.editor(existingNote());
         g.harness.click(g.item("save-note"));
     }},
    {"import-error",
     [](Gallery &g) {
         auto *dialog = new ui::ImportDialog([&g](notes::NoteList) { return g.gate.wait(); });
         g.controller.reset(dialog);
         g.open(QStringLiteral("ImportDialogView"), QStringLiteral("dialog"), dialog);
         g.harness.click(g.item("import-json"));
         g.harness.paste(fixtures::koreanDocument().left(1500));
         g.harness.click(g.item("confirm-import"));
     }},
    // A whole collection pasted, then a stretch in the middle selected with the keyboard.
    {"import-large",
     [](Gallery &g) {
         pasteWholeCollection(g);
         for (int i = 0; i < 3; ++i)
             g.harness.key(Qt::Key_Down, Qt::ShiftModifier);
         g.harness.key(Qt::Key_End, Qt::ShiftModifier);
     }},
    // A whole collection pasted, then 400 characters typed into the middle of its one line: the
    // lines around the typing stay full, as in the text given whole.
    {"import-typed",
     [](Gallery &g) {
         pasteWholeCollection(g);
         for (int i = 0; i < 400; ++i)
             g.harness.type(i % 8 == 7 ? QStringLiteral(" ") : QStringLiteral("가"));
     }},
};

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    const auto state = argc > 1 ? states.find(argv[1]) : states.end();
    if (state == states.end()) {
        std::fputs("usage: dialog_gallery <state>; states:", stderr);
        for (const auto &[name, setUp] : states)
            std::fprintf(stderr, " %s", name.c_str());
        std::fputs("\n", stderr);
        return 2;
    }
    Gallery gallery;
    gallery.harness.window()->setTitle(QStringLiteral("Quillmere"));
    state->second(gallery);
    gallery.settle();
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}
