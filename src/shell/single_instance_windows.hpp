#pragma once
// One tray application per session: a named mutex, and hand-over to the running one.
#include <windows.h>

#include <filesystem>

#include "base/time.hpp"

namespace kalmeo {

// True when this process now owns the mutex, or when it could not be created at all.
bool acquireSingleInstance();
// The first start of a freshly installed copy: the mutex, once the instance it
// replaces has ended (its process waited for), at most limit from now.
bool acquireAfterInstall(duration limit);
// The main window of the running instance, or null.
HWND runningInstance();
// Asks a running instance to quit and waits for its process to end, ending it
// after about 5 seconds; gives the executable it ran, empty when none ran.
std::filesystem::path closeRunningInstance();

}  // namespace kalmeo
