#include "shell/single_instance_windows.hpp"

#include <algorithm>

#include "shell/main_window_windows.hpp"
#include "shell/platform.hpp"

namespace kalmeo {

namespace {

// The process behind a window, opened to wait for it and, if need be, end it.
HANDLE processOf(HWND w, DWORD access) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    return pid ? OpenProcess(access, FALSE, pid) : nullptr;
}

std::filesystem::path imageOf(HANDLE p) {
    wchar_t buf[MAX_PATH];
    DWORD n = MAX_PATH;
    if (!p || !QueryFullProcessImageNameW(p, 0, buf, &n)) return {};
    return std::filesystem::path(std::wstring(buf, n));
}

// Owned by the program's main thread, which calls these, for the life of the process:
// a copy waiting for it gets it, abandoned, the moment that process ends.
HANDLE instanceMutex() { return CreateMutexW(nullptr, TRUE, L"Local\\KalmeoSingleInstance"); }

}  // namespace

bool acquireSingleInstance() {
    HANDLE m = instanceMutex();
    if (m && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(m);
        return false;
    }
    // The handle stays open for the life of the process.
    return true;
}

HWND runningInstance() { return FindWindowW(mainWindowClass, nullptr); }

std::filesystem::path closeRunningInstance() {
    HWND w = runningInstance();
    if (!w) return {};
    HANDLE p = processOf(w, SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION);
    std::filesystem::path image = imageOf(p);
    PostMessageW(w, msgQuit, 0, 0);
    if (!p) {
        // Without its process only the window can be watched.
        for (int i = 0; i < 50 && IsWindow(w); ++i) Sleep(100);
        return image;
    }
    // The process itself, not its window: it holds its files and the
    // single-instance lock until it has ended.
    if (WaitForSingleObject(p, 5000) != WAIT_OBJECT_0) {
        TerminateProcess(p, 1);
        WaitForSingleObject(p, 5000);
    }
    CloseHandle(p);
    return image;
}

bool acquireAfterInstall(duration limit) {
    HANDLE m = instanceMutex();
    if (!m || GetLastError() != ERROR_ALREADY_EXISTS) return true;
    // The copy being replaced is quitting: its lock is ours once it has ended.
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(limit).count();
    DWORD waited = WaitForSingleObject(m, static_cast<DWORD>(std::clamp<long long>(ms, 0, 0x7ffffffe)));
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return true;
    CloseHandle(m);
    return false;
}

}  // namespace kalmeo
