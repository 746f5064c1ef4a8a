#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "http_client.hpp"
#include "panel/http_server.hpp"
#include "raw_connection.hpp"

namespace kalmeo {
namespace http_server_slots_test {

// Decides from the head alone, as the settings server does: only the right Host
// and the token path "/jeton/..." are served, and only "/jeton/corps" takes a body.
class tokenHandler final : public httpHandler {
public:
    std::size_t bodyLimit(const httpRequest& head) const override {
        ++heads;
        if (head.host != "ok:1") return 0;
        return head.path() == "/jeton/corps" ? 1024 * 1024 : 0;
    }
    httpResponse handle(const httpRequest& req) override {
        if (req.host != "ok:1") return {403, {}, "interdit"};
        if (req.path() == "/jeton/etat") return {200, {}, "bonjour"};
        if (req.path() == "/jeton/corps") return {req.bodyTooLarge ? 413 : 200, {}, "corps"};
        return {404, {}, "404 page not found"};
    }
    mutable std::atomic<int> heads{0};
};

constexpr int hostile = 64;
constexpr auto generous = std::chrono::seconds(30);

// Whoever can open a loopback connection, without the token or the right Host,
// must not keep the panel from being answered by holding every slot.
TEST(HttpServerSlots, HeldConnectionsDoNotSilenceTheServer) {
    struct row {
        const char* name;
        std::string bytes;      // sent on each of the held connections, which stay open
        const char* refusal;    // the answer each gets at once; empty when it is still reading
    } rows[] = {
        {"chunked head without a body, wrong Host",
         "POST /jeton/corps HTTP/1.1\r\nHost: ailleurs:1\r\nTransfer-Encoding: chunked\r\n\r\n", "HTTP/1.1 403"},
        {"huge Content-Length on an unknown path",
         "POST /inconnu HTTP/1.1\r\nHost: ok:1\r\nContent-Length: 999999999999\r\n\r\n", "HTTP/1.1 404"},
        {"slow body with the token",
         "POST /jeton/corps HTTP/1.1\r\nHost: ok:1\r\nContent-Length: 1000\r\n\r\n0123456789", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto listened = httpServer::listen("127.0.0.1", 0);
        ASSERT_TRUE(listened.ok()) << listened.message();
        std::unique_ptr<httpServer> server = std::move(*listened);
        auto handler = std::make_shared<tokenHandler>();
        server->serve(handler);

        std::vector<std::unique_ptr<testing::rawConnection>> held;
        for (int i = 0; i < hostile; ++i) {
            held.push_back(std::make_unique<testing::rawConnection>(server->address()));
            ASSERT_TRUE(held.back()->connected());
            ASSERT_TRUE(held.back()->send(r.bytes));
        }
        // Every head has been read: each connection now holds its slot.
        auto until = std::chrono::steady_clock::now() + generous;
        while (handler->heads.load() < hostile && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        ASSERT_EQ(handler->heads.load(), hostile);

        auto res = httpExchange(server->address(), testing::requestText("GET", "/jeton/etat", "ok:1"), generous);
        ASSERT_TRUE(res.ok()) << res.message();
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->body, "bonjour");

        if (*r.refusal) {
            // Refused from the head, without waiting for a body.
            std::string answer = held.front()->readUntil("\r\n\r\n", generous);
            EXPECT_TRUE(answer.starts_with(r.refusal)) << answer;
            EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
        }
    }
}

// The refusals decided from the head close the connection: nothing more is read.
TEST(HttpServerSlots, ABodyWhereNoneIsTakenIsRefusedAtOnce) {
    auto listened = httpServer::listen("127.0.0.1", 0);
    ASSERT_TRUE(listened.ok()) << listened.message();
    std::unique_ptr<httpServer> server = std::move(*listened);
    auto handler = std::make_shared<tokenHandler>();
    server->serve(handler);
    struct row {
        const char* name;
        std::string head;
        const char* status;
    } rows[] = {
        {"chunked, no body taken", "PUT /jeton/etat HTTP/1.1\r\nHost: ok:1\r\nTransfer-Encoding: chunked\r\n\r\n",
         "HTTP/1.1 200"},
        {"declared, over the limit",
         "POST /jeton/corps HTTP/1.1\r\nHost: ok:1\r\nContent-Length: 1048577\r\n\r\n", "HTTP/1.1 413"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        testing::rawConnection c(server->address());
        ASSERT_TRUE(c.connected());
        ASSERT_TRUE(c.send(r.head));
        std::string answer = c.readUntil("\r\n\r\n", generous);
        EXPECT_TRUE(answer.starts_with(r.status)) << answer;
        EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
    }
}

}  // namespace http_server_slots_test
}  // namespace kalmeo
