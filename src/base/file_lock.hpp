#pragma once
// The lock of one data file that several writers share: threads of this process
// and other processes (the setup window's server runs beside the installed
// program). Every writer holds it while it reads the file again, merges its change
// into what it finds and replaces the file, so no writer loses another's change.
#include <cstdint>
#include <filesystem>
#include <mutex>

namespace kalmeo {

class fileLock {
public:
    // Blocks until the lock of file is held. Across processes it is a lock on the
    // file "<file>.verrou" beside it; when that cannot be opened (a read-only
    // folder) only the threads of this process are kept apart.
    explicit fileLock(const std::filesystem::path& file);
    ~fileLock();
    fileLock(const fileLock&) = delete;
    fileLock& operator=(const fileLock&) = delete;

private:
    std::unique_lock<std::mutex> local_;
    std::intptr_t system_ = -1;
};

// The platform's half: an exclusive lock on the file at path, created when missing,
// held until unlockSystemFile; -1 when it could not be taken.
std::intptr_t lockSystemFile(const std::filesystem::path& path);
void unlockSystemFile(std::intptr_t handle);

}  // namespace kalmeo
