#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "base/file_lock.hpp"

namespace kalmeo {

// flock belongs to the open file, not to the process: two threads with their own
// descriptors exclude each other as two processes do.
std::intptr_t lockSystemFile(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

void unlockSystemFile(std::intptr_t handle) {
    // Closing the descriptor releases the lock.
    ::close(static_cast<int>(handle));
}

}  // namespace kalmeo
