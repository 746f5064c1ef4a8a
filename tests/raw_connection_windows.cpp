#include <winsock2.h>
#include <ws2tcpip.h>

#include "raw_connection.hpp"

namespace kalmeo::testing {

rawConnection::rawConnection(std::string_view address) {
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<u_short>(std::stoi(std::string(address.substr(address.rfind(':') + 1)))));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return;
    if (::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::closesocket(s);
        return;
    }
    handle_ = static_cast<std::intptr_t>(s);
}

rawConnection::~rawConnection() {
    if (connected()) ::closesocket(static_cast<SOCKET>(handle_));
    WSACleanup();
}

bool rawConnection::send(std::string_view bytes) {
    while (connected() && !bytes.empty()) {
        int n = ::send(static_cast<SOCKET>(handle_), bytes.data(), static_cast<int>(bytes.size()), 0);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return connected();
}

std::string rawConnection::readUntil(std::string_view marker, std::chrono::milliseconds limit) {
    std::string got;
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (connected() && got.find(marker) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        WSAPOLLFD p{static_cast<SOCKET>(handle_), POLLRDNORM, 0};
        if (WSAPoll(&p, 1, static_cast<INT>(left.count())) <= 0) break;
        char buf[4096];
        int n = ::recv(static_cast<SOCKET>(handle_), buf, sizeof buf, 0);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

}  // namespace kalmeo::testing
