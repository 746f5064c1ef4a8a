#pragma once
// Meeting signals of Windows: the shell's notification state and the privacy
// store of the microphone and the camera.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace kalmeo {

// The user seems busy: a full-screen program or presentation, or an application
// using the microphone or the camera. Any failure to read a signal counts as not busy.
bool inMeeting();

// Any key of the tree at path (below the current user's hive), down to depth 2,
// is in use; depth is 0 for the capability key itself, which is never tested.
bool keyTreeInUse(const std::wstring& path, int depth);

// The key's "LastUsedTimeStart" and "LastUsedTimeStop" say a use is running now.
bool keyInUse(HKEY key);

// A value of the registry type REG_QWORD; nothing when missing or of another type.
std::optional<std::uint64_t> regQWORD(HKEY key, const wchar_t* name);

}  // namespace kalmeo
