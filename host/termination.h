#pragma once

// SIGTERM and SIGINT close the application's windows, as the user closing them would, so that
// the program ends through its normal path (a write under way finishes first). Call once, after
// the application object exists.
void closeWindowsOnTermination();
