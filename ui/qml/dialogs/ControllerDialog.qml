import QtQuick
import Quillmere

// A dialog view over a DialogController: the system back action asks the controller, which refuses
// while its callback works, and the view closes when the controller says so. The owner destroys
// the view afterwards. `failed` is the one place a view learns that an attempt failed, whether its
// checks refused the input or the work itself did not succeed.
M3Dialog {
    id: root

    required property DialogController controller

    signal failed()

    onBackRequested: root.controller.requestBack()

    Connections {
        target: root.controller
        function onClosed() {
            root.close();
        }
        function onFailed() {
            root.failed();
        }
    }
}
