#pragma once
// A TCP connection to a loopback server that sends exactly the bytes given and
// stays open as long as the test wants: a client that misbehaves on purpose.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kalmeo::testing {

class rawConnection {
public:
    // Connects to "127.0.0.1:<port>"; connected() tells whether it worked.
    explicit rawConnection(std::string_view address);
    ~rawConnection();
    rawConnection(const rawConnection&) = delete;
    rawConnection& operator=(const rawConnection&) = delete;

    bool connected() const { return handle_ != invalid; }
    bool send(std::string_view bytes);
    // What the server sent until marker was seen, the server closed the connection
    // or the limit passed.
    std::string readUntil(std::string_view marker, std::chrono::milliseconds limit);

private:
    static constexpr std::intptr_t invalid = -1;
    // The platform's sockets (raw_connection_<platform>.cpp).
    static std::intptr_t connectTo(std::uint16_t port);  // invalid when it failed
    static void close(std::intptr_t handle);
    static long sendSome(std::intptr_t handle, std::string_view bytes);  // bytes sent, <= 0 on failure
    static bool waitReadable(std::intptr_t handle, std::chrono::milliseconds limit);
    static long receiveSome(std::intptr_t handle, char* buf, std::size_t size);  // <= 0: closed or failed

    std::intptr_t handle_ = invalid;
};

}  // namespace kalmeo::testing
