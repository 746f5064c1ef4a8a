/*
 * Implements rawConnection's socket calls on Linux with POSIX sockets; the handle is a file
 * descriptor held in an intptr_t.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "raw_connection.hpp"

namespace kalmeo::testing {

std::intptr_t rawConnection::connectTo(std::uint16_t port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    // SOCK_CLOEXEC closes the socket in any program this process starts with exec.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return invalid;
    // A failed connect closes the descriptor before reporting invalid, so nothing leaks.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return invalid;
    }
    return fd;
}

void rawConnection::close(std::intptr_t handle) { ::close(static_cast<int>(handle)); }

long rawConnection::sendSome(std::intptr_t handle, std::string_view bytes) {
    // MSG_NOSIGNAL makes sending to a closed peer fail with an error instead of raising SIGPIPE,
    // which would end the test process.
    return ::send(static_cast<int>(handle), bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

bool rawConnection::waitReadable(std::intptr_t handle, std::chrono::milliseconds limit) {
    pollfd p{static_cast<int>(handle), POLLIN, 0};
    // poll returns 0 on timeout and -1 on error, and both count as not readable.
    return ::poll(&p, 1, static_cast<int>(limit.count())) > 0;
}

long rawConnection::receiveSome(std::intptr_t handle, char* buf, std::size_t size) {
    return ::recv(static_cast<int>(handle), buf, size, 0);
}

}  // namespace kalmeo::testing
