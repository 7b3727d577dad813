#pragma once

// Note storage: the store the home screen holds, the shared preferences behind it and the system
// side of the preferences.

#include "note_store.h"
#include "preferences.h"
#include "preferences_note_store.h"
#include "settings_system_preferences.h"
#include "storage_error.h"
#include "system_preferences.h"
