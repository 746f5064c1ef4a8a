#include "shell/single_instance_windows.hpp"

#include "shell/main_window_windows.hpp"
#include "shell/platform.hpp"

namespace kalmeo {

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

void closeRunningInstance() {
    HWND w = runningInstance();
    if (!w) return;
    PostMessageW(w, msgQuit, 0, 0);
    for (int i = 0; i < 50 && IsWindow(w); ++i) Sleep(100);
    if (!IsWindow(w)) return;
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
        TerminateProcess(p, 1);
        WaitForSingleObject(p, 5000);
        CloseHandle(p);
    }
}

}  // namespace kalmeo
