#pragma once

// The notes data layer: records, timestamps, the document and merge. Pure functions, no I/O.

#include "instant.h"
#include "note.h"
#include "note_validation_exception.h"
#include "notes_document.h"
#include "text.h"
