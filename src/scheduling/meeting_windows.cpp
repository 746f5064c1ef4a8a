/*
 * Decides whether the user seems to be in a call or presenting from two Windows signals. inMeeting
 * asks the shell's notification state first, then walks the microphone and webcam trees of the
 * privacy consent store under the current user's hive. keyTreeInUse opens each key read-only,
 * tests every key below the capability key, and recurses one level further. keyInUse reads the two
 * timestamps through regQWORD and leaves the judgement to deviceInUse with the current time.
 */
#include "scheduling/meeting_windows.hpp"

#include <shellapi.h>

#include "scheduling/meeting.hpp"

namespace kalmeo {

namespace {

constexpr wchar_t consentStore[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\CapabilityAccessManager\\ConsentStore\\";
constexpr REGSAM readAccess = 0x20019;  // KEY_READ
constexpr DWORD subkeyNameUnits = 512;

// The shell's notification state, when the call exists and succeeds.
std::optional<int> notificationState() {
    using query = HRESULT(WINAPI*)(QUERY_USER_NOTIFICATION_STATE*);
    // The function is looked up by name at run time, so a missing export gives no state rather
    // than a failed start.
    HMODULE shell = GetModuleHandleW(L"shell32.dll");
    if (!shell) shell = LoadLibraryW(L"shell32.dll");
    if (!shell) return std::nullopt;
    auto call = reinterpret_cast<query>(
        reinterpret_cast<void*>(GetProcAddress(shell, "SHQueryUserNotificationState")));
    if (!call) return std::nullopt;
    QUERY_USER_NOTIFICATION_STATE state{};
    // Any result other than S_OK, including other success codes, counts as unknown.
    if (call(&state) != S_OK) return std::nullopt;
    return static_cast<int>(state);
}

}  // namespace

bool inMeeting() {
    if (auto state = notificationState(); state && busyNotificationState(*state)) return true;
    return keyTreeInUse(std::wstring(consentStore) + L"microphone", 0) ||
           keyTreeInUse(std::wstring(consentStore) + L"webcam", 0);
}

// Depth 0 is the capability key and is only enumerated; depth 1 keys (one per application) are
// tested and enumerated; depth 2 keys are tested but not descended into.
bool keyTreeInUse(const std::wstring& path, int depth) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, readAccess, &key) != ERROR_SUCCESS) return false;
    bool used = depth > 0 && keyInUse(key);
    if (!used && depth <= 1) {
        wchar_t name[subkeyNameUnits];
        for (DWORD i = 0;; ++i) {
            DWORD units = subkeyNameUnits;
            // The loop ends at the first failing enumeration, which includes the end of the list.
            if (RegEnumKeyExW(key, i, name, &units, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            // units comes back as the name's length without the terminator, so the name is cut to
            // that length.
            if (keyTreeInUse(path + L"\\" + std::wstring(name, units), depth + 1)) {
                used = true;
                break;
            }
        }
    }
    // The key is closed on every path once it has been opened.
    RegCloseKey(key);
    return used;
}

bool keyInUse(HKEY key) {
    return deviceInUse(regQWORD(key, L"LastUsedTimeStart"), regQWORD(key, L"LastUsedTimeStop"), now());
}

std::optional<std::uint64_t> regQWORD(HKEY key, const wchar_t* name) {
    std::uint64_t value = 0;
    DWORD type = 0;
    DWORD size = sizeof value;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
        return std::nullopt;
    // Both the type and the byte count must match a 64-bit value.
    if (type != REG_QWORD || size != sizeof value) return std::nullopt;
    return value;
}

}  // namespace kalmeo
