#include <windows.h>

#include "scheduling/scheduler.hpp"

namespace kalmeo {

duration idleDuration() {
    LASTINPUTINFO info{sizeof(LASTINPUTINFO), 0};
    if (!GetLastInputInfo(&info)) return 0ns;
    // Both are 32-bit millisecond counters; unsigned subtraction survives the wrap.
    DWORD elapsed = GetTickCount() - info.dwTime;
    return std::chrono::milliseconds(elapsed);
}

}  // namespace kalmeo
