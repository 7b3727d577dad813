import QtQuick
import Quillmere

// A dialog view over a DialogController: the system back action asks the controller, which refuses
// while its callback works, and the view closes when the controller says so. The owner destroys
// the view afterwards.
M3Dialog {
    id: root

    required property DialogController controller

    onBackRequested: root.controller.requestBack()

    Connections {
        target: root.controller
        function onClosed() {
            root.close();
        }
    }
}
