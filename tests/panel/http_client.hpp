#pragma once
// Requests for the loopback servers under test, written out as raw HTTP/1.1 so
// that each test controls every header and the exact body.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "panel/http_server.hpp"

namespace kalmeo::testing {

inline std::string requestText(std::string_view method, std::string_view target, std::string_view host,
                               std::string_view body = {}, std::string_view extraHeaders = {}) {
    std::string out = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\n";
    if (!host.empty()) out += "Host: " + std::string(host) + "\r\n";
    if (!body.empty() || method == "POST" || method == "PUT")
        out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    out += "Connection: close\r\n";
    out += std::string(extraHeaders);
    out += "\r\n";
    out += body;
    return out;
}

// The same body in chunks of at most n bytes.
inline std::string chunkedRequestText(std::string_view method, std::string_view target, std::string_view host,
                                      std::string_view body, std::size_t n) {
    std::string out = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\nHost: " + std::string(host) +
                      "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    char size[32];
    for (std::size_t at = 0; at < body.size(); at += n) {
        auto part = body.substr(at, n);
        std::snprintf(size, sizeof size, "%zx\r\n", part.size());
        out += size;
        out += part;
        out += "\r\n";
    }
    out += "0\r\n\r\n";
    return out;
}

// Sends and fails the test (with an empty answer) when nothing readable came back.
inline httpResponse roundTrip(std::string_view address, const std::string& request) {
    auto r = httpExchange(address, request);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.message());
    return r.ok() ? *r : httpResponse{0, {}, {}};
}

}  // namespace kalmeo::testing
