#include "shell/single_instance_windows.hpp"

#include <algorithm>

#include "shell/main_window_windows.hpp"
#include "shell/platform.hpp"

namespace kalmeo {

namespace {

using steady = std::chrono::steady_clock;

DWORD msUntil(steady::time_point deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - steady::now()).count();
    return static_cast<DWORD>(std::clamp<long long>(left, 0, 0x7fffffff));
}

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

}  // namespace

bool acquireSingleInstance() {
    HANDLE m = CreateMutexW(nullptr, FALSE, L"Local\\KalmeoSingleInstance");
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
    auto deadline = steady::now() + std::chrono::duration_cast<steady::duration>(limit);
    if (acquireSingleInstance()) return true;
    // The copy being replaced is quitting: wait for its process to end.
    if (HWND w = runningInstance()) {
        if (HANDLE p = processOf(w, SYNCHRONIZE)) {
            WaitForSingleObject(p, msUntil(deadline));
            CloseHandle(p);
        }
    }
    for (;;) {
        if (acquireSingleInstance()) return true;
        if (steady::now() >= deadline) return false;
        Sleep(std::min<DWORD>(100, msUntil(deadline)));
    }
}

}  // namespace kalmeo
