#pragma once

// Makes the dialog controllers known to QML. They are created in C++ with their callbacks and
// handed to the views, so QML can name them but never create one.

#include "ui/dialogs/import_dialog.h"
#include "ui/dialogs/note_editor.h"

#include <QtQml/qqml.h>

namespace ui {

struct NoteEditorForeign {
    Q_GADGET
    QML_FOREIGN(ui::NoteEditor)
    QML_NAMED_ELEMENT(NoteEditor)
    QML_UNCREATABLE("NoteEditor is created in C++ with its save callback")
};

struct ImportDialogForeign {
    Q_GADGET
    QML_FOREIGN(ui::ImportDialog)
    QML_NAMED_ELEMENT(ImportDialog)
    QML_UNCREATABLE("ImportDialog is created in C++ with its import callback")
};

} // namespace ui
