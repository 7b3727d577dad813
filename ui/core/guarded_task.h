#pragma once

#include <QCoroTask>

namespace ui {

// Starts a task from a slot or from QML and returns at once. Whatever the task itself does not
// handle ends here as one line on stderr (ui::reportUnexpectedError), so no exception ever unwinds
// into the event loop. `where` names the operation in that line and must outlive the task (a
// string literal). The task guards its own object with a QPointer after every wait.
void startGuarded(const char *where, QCoro::Task<> task);

} // namespace ui
