// The only file that includes Boost.Asio and Boost.Beast: they are heavy to
// compile, so everything else goes through http_server.hpp.
#include "panel/http_server.hpp"

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

#include "base/text.hpp"

namespace kalmeo {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using errorCode = boost::system::error_code;

std::optional<std::string> findHeader(const httpHeaders& headers, std::string_view name) {
    for (const auto& [k, v] : headers)
        if (equalsIgnoreCaseAscii(k, name)) return v;
    return std::nullopt;
}

std::string_view httpRequest::path() const {
    std::string_view t = target;
    return t.substr(0, t.find('?'));
}

std::string_view httpRequest::query() const {
    std::string_view t = target;
    auto q = t.find('?');
    return q == std::string_view::npos ? std::string_view() : t.substr(q + 1);
}

namespace {

constexpr std::uint32_t headerLimit = 64 * 1024;
constexpr std::size_t readChunk = 64 * 1024;
// How long a connection may wait for the head of its next request, whole; and how
// long the answer may take.
constexpr auto headTimeout = std::chrono::seconds(10);
constexpr auto transferTimeout = std::chrono::seconds(120);
// A body may take a few seconds plus its allowed size at a slow rate: a client
// that trickles it in loses the connection instead of holding it for minutes.
constexpr auto bodyGrace = std::chrono::seconds(5);
constexpr std::uint64_t bodyMinimumRate = 256 * 1024;  // bytes per second
// Each connection has a thread and a few descriptors: past this many, a new
// connection takes the place of the one that has waited longest for a request or
// for more of its body. The panel needs a handful; connections that anyone else
// opens and leaves silent or slow cannot starve it.
constexpr std::size_t connectionLimit = 64;
// After refusing a body that was not read, the rest of it is read and dropped for a
// moment before closing: closing with unread bytes would reset the connection and
// the client could lose the answer. The connection may be evicted meanwhile.
constexpr auto drainTime = std::chrono::seconds(2);
constexpr std::size_t drainBytes = 64u * 1024 * 1024;

std::chrono::steady_clock::duration bodyTimeout(std::uint64_t allowedBytes) {
    return bodyGrace + std::chrono::seconds(allowedBytes / bodyMinimumRate);
}

struct opResult {
    errorCode ec = asio::error::operation_aborted;
    std::size_t bytes = 0;
    bool done = false;
};

// Starts one asynchronous operation and runs the context on this thread until it
// ends (timeouts of tcp_stream only work with asynchronous operations). Gives
// operation_aborted when the context was stopped first.
template <class Start>
opResult await(asio::io_context& ioc, const std::atomic<bool>* stopping, Start&& start,
               const std::atomic<bool>* evicted = nullptr) {
    auto out = std::make_shared<opResult>();
    start([out](errorCode ec, std::size_t n = 0) {
        out->ec = ec;
        out->bytes = n;
        out->done = true;
    });
    ioc.restart();
    // Checked after the restart: a stop that came before it would be forgotten.
    if ((!stopping || !stopping->load()) && (!evicted || !evicted->load())) ioc.run();
    if (!out->done) return {};
    return *out;
}

bool isParseError(const errorCode& ec) {
    return ec.category() == http::make_error_code(http::error::bad_target).category() &&
           ec != http::error::end_of_stream && ec != http::error::partial_message;
}

// A running connection as the acceptor sees it.
struct liveConnection {
    std::atomic<bool>* evicted;  // set before its context is stopped
    bool waiting = true;         // for a request head, a body or a client's close: it may be evicted
    std::uint64_t since = 0;     // order in which the connections began to wait
};

template <class Message>
httpRequest requestFromHead(const Message& msg) {
    httpRequest req;
    req.method = std::string(msg.method_string());
    req.target = std::string(msg.target());
    auto hosts = msg.equal_range(http::field::host);
    if (std::distance(hosts.first, hosts.second) == 1) req.host = std::string(hosts.first->value());
    for (const auto& f : msg) req.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
    return req;
}

// What the server and its connection threads share.
struct serverShared {
    std::shared_ptr<httpHandler> handler;
    std::atomic<bool> stopping{false};
    std::mutex mu;
    std::condition_variable idle;
    std::map<asio::io_context*, liveConnection> live;  // by the context of each running connection
    std::uint64_t waits = 0;

    // Under mu: the number of connections not evicted.
    std::size_t active() const {
        std::size_t n = 0;
        for (const auto& [ioc, c] : live) n += !c.evicted->load();
        return n;
    }
    // Under mu: stops the connection that has waited longest for its client; false
    // when every connection is answering a request.
    bool evictOldestWaiting() {
        std::pair<asio::io_context* const, liveConnection>* oldest = nullptr;
        for (auto& entry : live)
            if (entry.second.waiting && !entry.second.evicted->load() && (!oldest || entry.second.since < oldest->second.since))
                oldest = &entry;
        if (!oldest) return false;
        oldest->second.evicted->store(true);
        oldest->first->stop();
        return true;
    }
};

class connection {
public:
    connection(serverShared& shared, asio::io_context& ioc, tcp::socket socket, const std::atomic<bool>& evicted)
        : shared_(shared), ioc_(ioc), stream_(std::move(socket)), evicted_(evicted) {}

    void run() {
        beast::flat_buffer buffer;
        // Reads ask for the buffer's free capacity: a small buffer would read a large
        // body a few hundred bytes at a time.
        buffer.reserve(readChunk);
        while (!shared_.stopping.load()) {
            if (!serveOne(buffer)) break;
        }
    }

private:
    // Answers one request; false when the connection must end.
    bool serveOne(beast::flat_buffer& buffer) {
        http::request_parser<http::string_body> parser;
        parser.header_limit(headerLimit);
        parser.body_limit(std::numeric_limits<std::uint64_t>::max());
        setWaiting(true);
        stream_.expires_after(headTimeout);
        auto r = wait([&](auto cb) { http::async_read_header(stream_, buffer, parser, cb); });
        if (!setWaiting(false)) return false;
        if (r.ec) {
            if (isParseError(r.ec)) refuseMalformed();
            return false;
        }
        auto& msg = parser.get();
        httpRequest req = requestFromHead(msg);

        // Whether the request may send a body at all, and how much, is decided from
        // its head alone; what will not be read is refused before waiting for it.
        std::size_t limit = shared_.handler->bodyLimit(req);
        if (!parser.is_done()) {
            auto declared = parser.content_length();
            if (limit == 0 || (declared && *declared > limit)) {
                req.bodyTooLarge = true;
            } else if (auto read = readBody(buffer, parser, limit); !read) {
                return false;
            } else if (*read == bodyRead::tooLarge) {
                req.bodyTooLarge = true;
            }
        }
        if (!req.bodyTooLarge) req.body = std::move(msg.body());

        httpResponse out;
        try {
            out = shared_.handler->handle(req);
        } catch (const std::exception&) {
            out = {500, {{"Content-Type", "text/plain; charset=utf-8"}}, "erreur interne"};
        }

        bool keep = msg.keep_alive() && !req.bodyTooLarge && !shared_.stopping.load();
        http::response<http::string_body> res;
        res.version(msg.version());
        res.result(static_cast<unsigned>(out.status));
        for (auto& [k, v] : out.headers) res.insert(k, v);
        // 1xx, 204 and 304 answers carry neither a body nor a length.
        bool bodiless = out.status == 204 || out.status == 304 || out.status / 100 == 1;
        if (!bodiless && req.method == "HEAD") {
            res.content_length(out.body.size());
        } else if (!bodiless) {
            res.body() = std::move(out.body);
            res.prepare_payload();
        }
        res.keep_alive(keep);
        stream_.expires_after(transferTimeout);
        auto w = wait([&](auto cb) { http::async_write(stream_, res, cb); });
        if (w.ec) return false;
        if (!keep) {
            if (req.bodyTooLarge) drain();
            else closeSending();
            return false;
        }
        return true;
    }

    enum class bodyRead { whole, tooLarge };

    // Reads the body within a time proportional to what is allowed; the connection
    // stays evictable meanwhile. Nothing when the connection must end.
    std::optional<bodyRead> readBody(beast::flat_buffer& buffer, http::request_parser<http::string_body>& parser,
                                     std::size_t limit) {
        auto& msg = parser.get();
        auto declared = parser.content_length();
        parser.body_limit(limit);
        if (declared) msg.body().reserve(static_cast<std::size_t>(*declared));
        auto expect = msg[http::field::expect];
        if (equalsIgnoreCaseAscii(std::string_view(expect.data(), expect.size()), "100-continue")) {
            static const char cont[] = "HTTP/1.1 100 Continue\r\n\r\n";
            auto bytes = asio::buffer(cont, sizeof cont - 1);
            stream_.expires_after(transferTimeout);
            auto w = wait([&](auto cb) { asio::async_write(stream_, bytes, cb); });
            if (w.ec) return std::nullopt;
        }
        if (!setWaiting(true)) return std::nullopt;
        stream_.expires_after(bodyTimeout(declared.value_or(limit)));
        auto b = wait([&](auto cb) { http::async_read(stream_, buffer, parser, cb); });
        if (!setWaiting(false)) return std::nullopt;
        if (b.ec == http::error::body_limit) return bodyRead::tooLarge;
        if (b.ec) {
            if (isParseError(b.ec)) refuseMalformed();
            return std::nullopt;
        }
        return bodyRead::whole;
    }

    template <class Start>
    opResult wait(Start&& start) {
        return await(ioc_, &shared_.stopping, std::forward<Start>(start), &evicted_);
    }

    // Marks the connection as waiting for its client or not; false once it was evicted.
    bool setWaiting(bool waiting) {
        std::lock_guard lock(shared_.mu);
        auto it = shared_.live.find(&ioc_);
        if (it != shared_.live.end()) {
            it->second.waiting = waiting;
            if (waiting) it->second.since = ++shared_.waits;
        }
        return !evicted_.load();
    }

    void refuseMalformed() {
        static const char answer[] =
            "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain; charset=utf-8\r\nConnection: close\r\n"
            "Content-Length: 15\r\n\r\n400 Bad Request";
        stream_.expires_after(transferTimeout);
        wait([&](auto cb) { asio::async_write(stream_, asio::buffer(answer, sizeof answer - 1), cb); });
        closeSending();
    }

    void closeSending() {
        errorCode ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    }

    void drain() {
        closeSending();
        if (!setWaiting(true)) return;
        auto deadline = std::chrono::steady_clock::now() + drainTime;
        std::vector<char> scratch(readChunk);
        std::size_t total = 0;
        while (total < drainBytes && std::chrono::steady_clock::now() < deadline) {
            stream_.expires_at(deadline);
            auto r = wait([&](auto cb) { stream_.async_read_some(asio::buffer(scratch), cb); });
            if (r.ec) break;
            total += r.bytes;
        }
    }

    serverShared& shared_;
    asio::io_context& ioc_;
    beast::tcp_stream stream_;
    const std::atomic<bool>& evicted_;
};

// One accepted connection with its own context; the socket must go before the context.
struct connectionJob {
    std::shared_ptr<serverShared> shared;
    std::unique_ptr<asio::io_context> ioc;
    std::optional<tcp::socket> socket;
    std::atomic<bool> evicted{false};

    ~connectionJob() { socket.reset(); }
};

void runConnection(std::unique_ptr<connectionJob> job) {
    {
        connection c(*job->shared, *job->ioc, std::move(*job->socket), job->evicted);
        c.run();
    }
    // Forgotten before its context goes, so that nobody stops a context that is gone.
    auto shared = job->shared;
    {
        std::lock_guard lock(shared->mu);
        shared->live.erase(job->ioc.get());
        shared->idle.notify_all();
    }
    job.reset();
}

class serverImpl final : public httpServer {
public:
    serverImpl() : shared_(std::make_shared<serverShared>()), acceptor_(ioc_), retry_(ioc_) {}

    ~serverImpl() override {
        shared_->stopping = true;
        ioc_.stop();
        if (thread_.joinable()) thread_.join();
        errorCode ec;
        acceptor_.close(ec);
        std::unique_lock lock(shared_->mu);
        for (auto& [ioc, c] : shared_->live) ioc->stop();
        shared_->idle.wait(lock, [&] { return shared_->live.empty(); });
    }

    result<void> open(std::string_view ip, std::uint16_t port) {
        errorCode ec;
        auto addr = asio::ip::make_address_v4(std::string(ip), ec);
        if (ec) return error{"adresse invalide : " + std::string(ip)};
        tcp::endpoint ep(addr, port);
        acceptor_.open(ep.protocol(), ec);
        if (!ec) acceptor_.bind(ep, ec);
        if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
        if (ec) return error{"écoute impossible sur " + std::string(ip) + " : " + ec.message()};
        auto bound = acceptor_.local_endpoint(ec);
        if (ec) return error{"écoute impossible : " + ec.message()};
        address_ = bound.address().to_string() + ":" + std::to_string(bound.port());
        return {};
    }

    std::string address() const override { return address_; }

    void serve(std::shared_ptr<httpHandler> handler) override {
        if (thread_.joinable()) return;
        shared_->handler = std::move(handler);
        acceptNext();
        thread_ = std::thread([this] { ioc_.run(); });
    }

private:
    void acceptNext() {
        // The next connection's context; kept here rather than in the handler so that it
        // outlives a pending accept whose socket was opened on it.
        if (!pendingConn_) pendingConn_ = std::make_unique<asio::io_context>(1);
        acceptor_.async_accept(*pendingConn_, [this](errorCode ec, tcp::socket socket) {
            if (shared_->stopping.load() || ec == asio::error::operation_aborted) return;
            if (ec) {
                // Out of descriptors or similar: try again shortly instead of spinning.
                retry_.expires_after(std::chrono::milliseconds(50));
                retry_.async_wait([this](errorCode e) {
                    if (!e) acceptNext();
                });
                return;
            }
            start(std::move(pendingConn_), std::move(socket));
            acceptNext();
        });
    }

    void start(std::unique_ptr<asio::io_context> ioc, tcp::socket socket) {
        auto job = std::make_unique<connectionJob>();
        job->shared = shared_;
        job->socket.emplace(std::move(socket));
        asio::io_context* key = ioc.get();
        job->ioc = std::move(ioc);
        {
            std::lock_guard lock(shared_->mu);
            if (shared_->stopping.load()) return;
            // Full: the connection idle the longest gives way; when all are answering
            // requests, the new one is closed at once.
            if (shared_->active() >= connectionLimit && !shared_->evictOldestWaiting()) return;
            shared_->live[key] = liveConnection{&job->evicted, true, ++shared_->waits};
        }
        try {
            std::thread(runConnection, std::move(job)).detach();
        } catch (const std::system_error&) {
            std::lock_guard lock(shared_->mu);
            shared_->live.erase(key);
            shared_->idle.notify_all();
        }
    }

    std::shared_ptr<serverShared> shared_;
    std::unique_ptr<asio::io_context> pendingConn_;  // declared before ioc_ so it goes after it
    asio::io_context ioc_;
    tcp::acceptor acceptor_;
    asio::steady_timer retry_;
    std::string address_;
    std::thread thread_;
};

}  // namespace

std::optional<httpRequest> parseRequestHead(std::string_view bytes) {
    http::request_parser<http::string_body> parser;
    parser.header_limit(headerLimit);
    errorCode ec;
    std::size_t used = 0;
    while (!parser.is_header_done() && used < bytes.size()) {
        std::size_t n = parser.put(asio::buffer(bytes.data() + used, bytes.size() - used), ec);
        if (ec == http::error::need_more) break;
        if (ec) return std::nullopt;
        if (n == 0) break;
        used += n;
    }
    if (!parser.is_header_done()) return std::nullopt;
    return requestFromHead(parser.get());
}

result<std::unique_ptr<httpServer>> httpServer::listen(std::string_view ip, std::uint16_t port) {
    auto server = std::make_unique<serverImpl>();
    if (auto opened = server->open(ip, port); !opened) return error{opened.message()};
    return std::unique_ptr<httpServer>(std::move(server));
}

result<httpResponse> httpExchange(std::string_view address, std::string_view requestBytes, duration limit) {
    auto colon = address.rfind(':');
    if (colon == std::string_view::npos) return error{"adresse sans port : " + std::string(address)};
    errorCode ec;
    auto ip = asio::ip::make_address(std::string(address.substr(0, colon)), ec);
    if (ec) return error{"adresse invalide : " + std::string(address)};
    unsigned long port = std::strtoul(std::string(address.substr(colon + 1)).c_str(), nullptr, 10);
    if (port == 0 || port > 65535) return error{"port invalide : " + std::string(address)};

    asio::io_context ioc(1);
    beast::tcp_stream stream(ioc);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(limit);
    tcp::endpoint ep(ip, static_cast<std::uint16_t>(port));
    stream.expires_at(deadline);
    auto c = await(ioc, nullptr, [&](auto cb) { stream.async_connect(ep, [cb](errorCode e) { cb(e, 0); }); });
    if (c.ec) return error{"connexion impossible : " + c.ec.message()};
    stream.expires_at(deadline);
    // A server that refuses a body may answer before reading all of it: the answer
    // is read even when sending failed.
    auto w = await(ioc, nullptr, [&](auto cb) { asio::async_write(stream, asio::buffer(requestBytes), cb); });

    beast::flat_buffer buffer;
    buffer.reserve(readChunk);
    std::optional<http::response_parser<http::string_body>> parser;
    // Interim answers ("100 Continue") come before the real one.
    do {
        parser.emplace();
        parser->header_limit(headerLimit);
        parser->body_limit(std::uint64_t(512) * 1024 * 1024);
        if (requestBytes.starts_with("HEAD ")) parser->skip(true);
        stream.expires_at(deadline);
        auto r = await(ioc, nullptr, [&](auto cb) { http::async_read(stream, buffer, *parser, cb); });
        if (r.ec) {
            std::string why = r.ec.message();
            if (w.ec) why = w.ec.message() + ", " + why;
            return error{"réponse illisible : " + why};
        }
    } while (parser->get().result_int() / 100 == 1 && parser->get().result_int() != 101);
    auto& msg = parser->get();
    httpResponse out;
    out.status = static_cast<int>(msg.result_int());
    for (const auto& f : msg) out.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
    out.body = std::move(msg.body());
    errorCode ignored;
    stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    return out;
}

}  // namespace kalmeo
