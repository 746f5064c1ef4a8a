#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "base/file_lock.hpp"

namespace kalmeo {

// flock belongs to the open file, not to the process: two threads with their own
// descriptors exclude each other as two processes do. It has no time limit of its
// own: a busy lock is asked again until the wait is over.
systemLock lockSystemFile(const std::filesystem::path& path, duration wait, std::intptr_t& handle) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return systemLock::unavailable;
    auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            handle = fd;
            return systemLock::held;
        }
        bool busy = errno == EWOULDBLOCK;
        if (!busy && errno != EINTR) {
            ::close(fd);
            return systemLock::unavailable;
        }
        if (busy && std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return systemLock::busy;
        }
        if (busy) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void unlockSystemFile(std::intptr_t handle) {
    // Closing the descriptor releases the lock.
    ::close(static_cast<int>(handle));
}

}  // namespace kalmeo
