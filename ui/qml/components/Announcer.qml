pragma ComponentBehavior: Bound
import QtQuick
import Quillmere

// Says a text to a screen reader without showing it. From Qt 6.8 on it is an announcement of the
// accessibility interfaces (Announcement). Qt 6.4 has neither announcements nor live regions, so
// there the text appears for a moment as a notification, which screen readers speak as it shows.
// Place it in the view whose news it tells (inside a dialog for the dialog's own), so that the
// announcement comes from that view and the notification stays reachable while the view is.
Item {
    id: root

    function say(text: string) {
        if (text.length === 0) return;
        if (Announcement.send(root, text)) return;
        label.text = text;
        // Hidden and shown again, so that the same words said twice are heard twice.
        label.visible = false;
        label.visible = true;
        lifetime.restart();
    }

    width: 1
    height: 1

    Text {
        id: label
        visible: false
        width: 1
        height: 1
        // Nothing shows: the words are for the screen reader only. Drawn in no colour rather than
        // at no opacity, which would mark them invisible to the reader too.
        color: "transparent"
        clip: true
        textFormat: Text.PlainText
        Accessible.role: Accessible.Notification
        Accessible.name: label.text
    }

    // Long enough for a reader to fetch the words of a notification; afterwards they leave the tree.
    Timer {
        id: lifetime
        interval: 3000
        onTriggered: label.visible = false
    }
}
