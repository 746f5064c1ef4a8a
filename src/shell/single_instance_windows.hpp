#pragma once
// One tray application per session: a named mutex, and hand-over to the running one.
#include <windows.h>

namespace kalmeo {

// True when this process now owns the mutex, or when it could not be created at all.
bool acquireSingleInstance();
// The main window of the running instance, or null.
HWND runningInstance();
// Asks a running instance to quit and makes sure it is gone.
void closeRunningInstance();

}  // namespace kalmeo
