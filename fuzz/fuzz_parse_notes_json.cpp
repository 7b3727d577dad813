// Any text either reads into a collection or is refused with a NoteValidationException; nothing
// else may escape, and a collection that was read must write and read back field for field.

#include "fuzz_input.h"

#include "notes/notes.h"

#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = textFromFuzzInput(data, size);
    notes::NoteList first;
    try {
        first = notes::parseNotesJson(text);
    } catch (const notes::NoteValidationException &) {
        return 0;
    }
    QString written;
    try {
        written = notes::exportNotesJson(first);
    } catch (const notes::NoteValidationException &e) {
        // The written form may be longer than what was read (full timestamps, escaped lone
        // surrogates), so the size limit is the one refusal a read collection can meet here.
        check(e.message() == QString::fromUtf16(notes::messages::documentTooLarge));
        return 0;
    }
    const notes::NoteList second = notes::parseNotesJson(written);
    check(second.size() == first.size());
    for (qsizetype i = 0; i < first.size(); ++i) {
        check(second[i].id() == first[i].id());
        check(second[i].title() == first[i].title());
        check(second[i].body() == first[i].body());
        check(second[i].url() == first[i].url());
        check(second[i].updatedAt() == first[i].updatedAt());
    }
    check(notes::exportNotesJson(second) == written);
    return 0;
}
