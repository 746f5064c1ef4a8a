#pragma once
// The lock of one data file that several writers share: threads of this process
// and other processes (the setup window's server runs beside the installed
// program). Every writer holds it while it reads the file again, merges its change
// into what it finds and replaces the file, so no writer loses another's change.
#include <cstdint>
#include <filesystem>
#include <mutex>

#include "base/result.hpp"
#include "base/time.hpp"

namespace kalmeo {

// A holder that hangs must not stall everyone else for long: past this wait the
// caller reports the failure (or, on the window thread, which never waits, keeps
// its change in memory for later).
inline constexpr duration fileLockWait = 2s;

class fileLock {
public:
    // Waits at most wait for the lock of file; held() tells whether it came. Across
    // processes it is a lock on the file "<file>.verrou" beside it; when that cannot
    // be opened (a read-only folder) only the threads of this process are kept apart.
    explicit fileLock(const std::filesystem::path& file, duration wait = fileLockWait);
    ~fileLock();
    fileLock(const fileLock&) = delete;
    fileLock& operator=(const fileLock&) = delete;

    bool held() const { return held_; }

private:
    std::unique_lock<std::timed_mutex> local_;
    std::intptr_t system_ = -1;
    bool held_ = false;
};

// The French error of a lock that did not come in time.
error fileBusyError(const std::filesystem::path& file);

enum class systemLock { held, busy, unavailable };

// The platform's half: an exclusive lock on the file at path, created when missing,
// waited for at most wait and held until unlockSystemFile.
systemLock lockSystemFile(const std::filesystem::path& path, duration wait, std::intptr_t& handle);
void unlockSystemFile(std::intptr_t handle);

}  // namespace kalmeo
