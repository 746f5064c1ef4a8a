#include <windows.h>

#include <thread>

#include "base/file_lock.hpp"

namespace kalmeo {

// A byte-range lock belongs to the handle: two threads with their own handles
// exclude each other as two processes do. It has no time limit of its own: a busy
// lock is asked again until the wait is over.
systemLock lockSystemFile(const std::filesystem::path& path, duration wait, std::intptr_t& handle) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return systemLock::unavailable;
    auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        OVERLAPPED at{};
        if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
            handle = reinterpret_cast<std::intptr_t>(h);
            return systemLock::held;
        }
        if (GetLastError() != ERROR_LOCK_VIOLATION) {
            CloseHandle(h);
            return systemLock::unavailable;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            CloseHandle(h);
            return systemLock::busy;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void unlockSystemFile(std::intptr_t handle) {
    HANDLE h = reinterpret_cast<HANDLE>(handle);
    OVERLAPPED at{};
    UnlockFileEx(h, 0, 1, 0, &at);
    CloseHandle(h);
}

}  // namespace kalmeo
