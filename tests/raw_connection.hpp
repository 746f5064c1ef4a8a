#pragma once
// A TCP connection to a loopback server that sends exactly the bytes given and
// stays open as long as the test wants: a client that misbehaves on purpose.
#include <chrono>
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
    std::intptr_t handle_ = invalid;
};

}  // namespace kalmeo::testing
