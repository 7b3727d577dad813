#pragma once

// Note storage: the store the home screen holds, the shared preferences behind it and the system
// side of the preferences.

#include "current_user_system_preferences.h"
#include "json_file_preferences.h"
#include "note_store.h"
#include "preferences.h"
#include "preferences_note_store.h"
#include "storage_error.h"
#include "system_preferences.h"
