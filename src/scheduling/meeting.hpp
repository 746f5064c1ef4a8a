#pragma once
// The rules by which the system's signals say that the user is in a call or presents;
// reading the signals themselves is the platform's part (meeting_windows.cpp).
#include <cstdint>
#include <optional>

#include "base/time.hpp"

namespace kalmeo {

// A shell notification state that means a full-screen program, a full-screen
// Direct3D game or presentation mode.
bool busyNotificationState(int state);

// A Windows file time: 100-nanosecond intervals since 1 January 1601, UTC.
std::int64_t fileTimeOf(instant t);

// Whether the privacy store's two values of one application (absent when missing
// or not 64-bit) say that it uses the microphone or camera right now: a start
// after 1970 and less than 12 hours before now, and no stop yet.
bool deviceInUse(std::optional<std::uint64_t> start, std::optional<std::uint64_t> stop, instant now);

}  // namespace kalmeo
