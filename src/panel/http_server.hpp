#pragma once
// A small HTTP/1.1 server on a TCP listener and a matching one-shot client. The
// networking library stays inside http_server.cpp; the rest of the program sees
// only these plain records.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "base/time.hpp"

namespace kalmeo {

using httpHeaders = std::vector<std::pair<std::string, std::string>>;

// The value of the first header of that name (letter case ignored), or nothing.
std::optional<std::string> findHeader(const httpHeaders& headers, std::string_view name);

struct httpRequest {
    std::string method;  // "GET", "PUT"...
    std::string target;  // as sent: the path and the query, still percent-encoded
    std::string host;    // the Host header; empty when it is missing or given twice
    httpHeaders headers;
    std::string body;
    bool bodyTooLarge = false;  // the body was longer than the handler's limit and was not read

    std::string_view path() const;   // the target before "?"
    std::string_view query() const;  // the target after "?", or ""
};

struct httpResponse {
    int status = 200;
    httpHeaders headers;
    std::string body;

    std::optional<std::string> header(std::string_view name) const { return findHeader(headers, name); }
};

class httpHandler {
public:
    virtual ~httpHandler() = default;
    // The longest body to read for a request of which only the head is known.
    virtual std::size_t bodyLimit(const httpRequest& head) const = 0;
    // Runs on the connection's own thread; may block.
    virtual httpResponse handle(const httpRequest& request) = 0;
};

// Answers each connection on a thread of its own. The destructor stops
// accepting, closes idle connections and waits for requests in progress.
class httpServer {
public:
    // Listens on an IPv4 address; port 0 lets the system choose a free one.
    static result<std::unique_ptr<httpServer>> listen(std::string_view ip, std::uint16_t port = 0);
    virtual ~httpServer() = default;
    // "127.0.0.1:" followed by the port.
    virtual std::string address() const = 0;
    // Starts accepting on a background thread; call once.
    virtual void serve(std::shared_ptr<httpHandler> handler) = 0;
};

// The head of a request read from bytes by the server's own parser and limits;
// nothing when it is malformed or incomplete. The server's reading without a socket.
std::optional<httpRequest> parseRequestHead(std::string_view bytes);

// Sends the bytes of one request, as given, to "ip:port" and reads one response.
// Used by the tests and the developer tool to speak to the server.
result<httpResponse> httpExchange(std::string_view address, std::string_view requestBytes,
                                  duration limit = std::chrono::seconds(30));

}  // namespace kalmeo
