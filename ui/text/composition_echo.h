#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

namespace ui {

// Drops the second copy of a syllable that an input method commits again after the toolkit has
// already committed it.
//
// When the focus leaves a field in the middle of a composition (a click into another field, a
// button, a dialog closing) or a button commits the composition first, the toolkit's IBus client
// commits the pre-edit text it last saw into the field and then resets the input context. The
// Hangul engine answers the reset by committing the same syllable once more, and that answer
// arrives a moment later, addressed to whatever has the focus by then: the field that gained it,
// or the same field. The result was "한글" in the title and "글" in the link.
//
// The second copy is recognised as a commit with no pre-edit text, into a field that shows no
// composition, repeating exactly the syllable that was just committed from a shown composition,
// with nothing typed in between and within a second. A real syllable is always shown as pre-edit
// text before it is committed, so no typed text looks like this. Input methods that do not commit
// twice (fcitx5) never send such an event, and nothing of theirs is dropped.
class CompositionEcho : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Watches every input-method event of the application; once per process.
    static void install();

protected:
    bool eventFilter(QObject *target, QEvent *event) override;

private:
    QString m_committed;
    QElapsedTimer m_since;
};

} // namespace ui
