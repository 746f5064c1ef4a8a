/*
 * Holds the platform-independent part of rawConnection. It reads the port from the address,
 * connects, sends until every byte has gone, and reads until a marker appears or time runs out.
 * The socket calls are static members defined once per platform. If the connect fails, the handle
 * stays invalid, so send and readUntil stop at once and the destructor closes nothing.
 */
#include "raw_connection.hpp"

#include <charconv>

namespace kalmeo::testing {

namespace {

// The port of "127.0.0.1:<port>"; 0 when there is none.
std::uint16_t portOf(std::string_view address) {
    std::string_view digits = address.substr(address.rfind(':') + 1);
    std::uint16_t port = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), port);
    return port;
}

}  // namespace

rawConnection::rawConnection(std::string_view address) {
    // Port 0 is never tried, so the handle stays invalid.
    if (std::uint16_t port = portOf(address)) handle_ = connectTo(port);
}

rawConnection::~rawConnection() {
    if (connected()) close(handle_);
}

bool rawConnection::send(std::string_view bytes) {
    // sendSome may send only part of the bytes; the loop drops what was sent and tries again with
    // the rest.
    while (connected() && !bytes.empty()) {
        long n = sendSome(handle_, bytes);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // This is true only if every byte went out on a live connection.
    return connected();
}

std::string rawConnection::readUntil(std::string_view marker, std::chrono::milliseconds limit) {
    std::string got;
    auto deadline = std::chrono::steady_clock::now() + limit;
    // The whole buffer is searched each round, so a marker split across two reads is still found.
    while (connected() && got.find(marker) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The time left is recomputed each round, so all the waiting together stays within limit;
        // a timeout or poll error ends the loop.
        if (left.count() <= 0 || !waitReadable(handle_, left)) break;
        char buf[4096];
        long n = receiveSome(handle_, buf, sizeof buf);
        // 0 means the server closed and below 0 means failure; either way the bytes so far are
        // returned.
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

}  // namespace kalmeo::testing
