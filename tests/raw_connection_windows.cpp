/*
 * Implements rawConnection's socket calls on Windows with Winsock; each SOCKET is held in an
 * intptr_t.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "raw_connection.hpp"

namespace kalmeo::testing {

// Each connection holds its own reference to Winsock, given back when it closes.
std::intptr_t rawConnection::connectTo(std::uint16_t port) {
    WSADATA wsa;
    // Each WSAStartup here must be matched by one WSACleanup, on the failure path below or in
    // close.
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return invalid;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s != INVALID_SOCKET && ::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0)
        return static_cast<std::intptr_t>(s);
    if (s != INVALID_SOCKET) ::closesocket(s);
    // Every failure returns the Winsock reference taken above.
    WSACleanup();
    return invalid;
}

void rawConnection::close(std::intptr_t handle) {
    ::closesocket(static_cast<SOCKET>(handle));
    // This releases the reference that the matching connectTo took.
    WSACleanup();
}

long rawConnection::sendSome(std::intptr_t handle, std::string_view bytes) {
    // Winsock takes an int length, so the size is narrowed.
    return ::send(static_cast<SOCKET>(handle), bytes.data(), static_cast<int>(bytes.size()), 0);
}

bool rawConnection::waitReadable(std::intptr_t handle, std::chrono::milliseconds limit) {
    WSAPOLLFD p{static_cast<SOCKET>(handle), POLLRDNORM, 0};
    // WSAPoll returns 0 on timeout and SOCKET_ERROR on failure, and both count as not readable.
    return WSAPoll(&p, 1, static_cast<INT>(limit.count())) > 0;
}

long rawConnection::receiveSome(std::intptr_t handle, char* buf, std::size_t size) {
    return ::recv(static_cast<SOCKET>(handle), buf, static_cast<int>(size), 0);
}

}  // namespace kalmeo::testing
