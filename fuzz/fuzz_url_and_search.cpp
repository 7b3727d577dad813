// The link test and the search never throw or crash, whatever the text; a valid link is one a
// note accepts; and a note always finds its own title.

#include "fuzz_input.h"

#include "notes/notes.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = textFromFuzzInput(data, size);
    const QString link = notes::trimmed(text);
    const bool valid = notes::isValidNoteUrl(link);
    if (valid && link.size() > notes::maxUrlCodeUnits) std::abort();
    try {
        const notes::Note note(QStringLiteral("id"), text.left(notes::maxTitleCodeUnits), text,
                               valid ? std::optional<QString>(link) : std::nullopt,
                               notes::Instant::fromMicrosecondsSinceEpoch(0));
        if (valid && note.url() != link) std::abort();
        (void)note.matches(text.mid(text.size() / 3, 5));
        if (!note.matches(note.title()) || !note.matches(QString())) std::abort();
    } catch (const notes::NoteValidationException &) {
        // An empty or over-long field: the link itself was not the reason when it was valid.
    }
    return 0;
}
