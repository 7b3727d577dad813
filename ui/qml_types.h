#pragma once

// The one place that makes the C++ controllers and models known to QML. The app creates them in
// C++ with their callbacks and dependencies and hands them to the views, so QML can name them but
// never create one.

#include "ui/about/licence_list_model.h"
#include "ui/core/dialog_controller.h"
#include "ui/dialogs/delete_confirmation.h"
#include "ui/dialogs/export_dialog.h"
#include "ui/dialogs/import_dialog.h"
#include "ui/dialogs/note_editor.h"
#include "ui/home/note_list_model.h"
#include "ui/home/notes_home_state.h"

#include <QtQml/qqml.h>

namespace ui {

struct DialogControllerForeign {
    Q_GADGET
    QML_FOREIGN(ui::DialogController)
    QML_NAMED_ELEMENT(DialogController)
    QML_UNCREATABLE("Dialog controllers are created in C++")
};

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

struct ExportDialogForeign {
    Q_GADGET
    QML_FOREIGN(ui::ExportDialog)
    QML_NAMED_ELEMENT(ExportDialog)
    QML_UNCREATABLE("ExportDialog is created in C++ with the document and its copy callback")
};

struct DeleteConfirmationForeign {
    Q_GADGET
    QML_FOREIGN(ui::DeleteConfirmation)
    QML_NAMED_ELEMENT(DeleteConfirmation)
    QML_UNCREATABLE("DeleteConfirmation is created in C++ by the home screen")
};

struct NotesHomeStateForeign {
    Q_GADGET
    QML_FOREIGN(ui::NotesHomeState)
    QML_NAMED_ELEMENT(NotesHomeState)
    QML_UNCREATABLE("The home state is created in C++ with its store")
};

struct NoteListModelForeign {
    Q_GADGET
    QML_FOREIGN(ui::NoteListModel)
    QML_NAMED_ELEMENT(NoteListModel)
    QML_UNCREATABLE("The list model belongs to the home state")
};

struct LicenceListModelForeign {
    Q_GADGET
    QML_FOREIGN(ui::LicenceListModel)
    QML_NAMED_ELEMENT(LicenceListModel)
    QML_UNCREATABLE("The licence list is created in C++ with the app's licence registry")
};

} // namespace ui
