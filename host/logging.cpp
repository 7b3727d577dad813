/*
 * Defines the lcHost category once; files including the header share it.
 */
#include "logging.h"

Q_LOGGING_CATEGORY(lcHost, "quillmere.host")
