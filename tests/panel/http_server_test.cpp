/*
 * Tests the loopback HTTP server through an echo handler that answers with the method, target,
 * Host and body it was given, so each answer shows what the server parsed. The fixture starts a
 * server on a system-chosen port for each test and serves that handler. Requests are written out
 * raw with requestText or chunkedRequestText and sent with roundTrip, or with httpExchange where a
 * failed exchange is itself the result under test. The cases cover body limits, 100-continue, Host
 * handling, HEAD, handler exceptions, malformed input, concurrency, stopping with a half-sent
 * body, and a bad listen address.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "http_client.hpp"
#include "panel/http_server.hpp"

namespace kalmeo {
namespace http_server_test {

using testing::chunkedRequestText;
using testing::roundTrip;
using testing::requestText;

// Answers with what it received; bodies longer than 10 bytes are refused unread.
class echoHandler final : public httpHandler {
public:
    // With a limit of 10, an 11-byte body, plain or chunked, arrives empty with bodyTooLarge set,
    // which shows in the echo as " trop-long".
    std::size_t bodyLimit(const httpRequest&) const override { return 10; }
    httpResponse handle(const httpRequest& req) override {
        // Throwing here is what AFailingHandlerAnswers500 relies on to get its 500.
        if (req.target == "/boom") throw std::runtime_error("boom");
        // For example, GET /a/b?c=d with Host exemple:1 and no body echoes "GET /a/b?c=d
        // host=exemple:1 body=".
        std::string text = req.method + " " + req.target + " host=" + req.host + " body=" + req.body;
        if (req.bodyTooLarge) text += " trop-long";
        return {200, {{"Content-Type", "text/plain"}, {"X-Essai", "oui"}}, text};
    }
};

class HttpServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Port 0 lets the system pick a free port, which address() then reports.
        auto s = httpServer::listen("127.0.0.1", 0);
        ASSERT_TRUE(s.ok()) << s.message();
        server = std::move(*s);
        server->serve(std::make_shared<echoHandler>());
    }
    std::unique_ptr<httpServer> server;
};

TEST_F(HttpServerTest, ListensOnTheLoopbackWithAChosenPort) {
    const std::string& a = server->address();
    ASSERT_TRUE(a.starts_with("127.0.0.1:")) << a;
    EXPECT_GT(std::stoi(a.substr(10)), 0);
    auto res = roundTrip(a, requestText("GET", "/a/b?c=d", "exemple:1"));
    EXPECT_EQ(res.status, 200);
    EXPECT_EQ(res.body, "GET /a/b?c=d host=exemple:1 body=");
    // The handler set "X-Essai"; asking for "x-essai" checks that header() matches names in any
    // case.
    EXPECT_EQ(res.header("x-essai").value_or(""), "oui");
}

TEST_F(HttpServerTest, ReadsBodiesUpToTheLimitAndRefusesLongerOnesUnread) {
    struct row {
        std::string request;
        std::string body;
    } rows[] = {
        {requestText("PUT", "/x", "h", "0123456789"), "PUT /x host=h body=0123456789"},
        {requestText("PUT", "/x", "h", "0123456789A"), "PUT /x host=h body= trop-long"},
        {chunkedRequestText("PUT", "/x", "h", "0123456789", 3), "PUT /x host=h body=0123456789"},
        {chunkedRequestText("PUT", "/x", "h", "0123456789A", 3), "PUT /x host=h body= trop-long"},
        // A large unread body still lets the client read the answer.
        {requestText("POST", "/x", "h", std::string(5 << 20, 'x')), "POST /x host=h body= trop-long"},
    };
    // Rows two and four send 11 bytes, one over the limit; the chunked rows cut the body into
    // 3-byte chunks, so the limit holds across chunks. The 5 MiB row (5 << 20) is never read, yet
    // its answer still has to reach the client.
    for (const auto& row : rows) EXPECT_EQ(roundTrip(server->address(), row.request).body, row.body);
}

TEST_F(HttpServerTest, AnswersContinueBeforeReadingAnExpectedBody) {
    // The body goes out in the same write as the head; the answer read back has to be the final
    // 200 with the whole body echoed.
    auto res = roundTrip(server->address(), requestText("PUT", "/x", "h", "abc", "Expect: 100-continue\r\n"));
    EXPECT_EQ(res.status, 200);
    EXPECT_EQ(res.body, "PUT /x host=h body=abc");
}

TEST_F(HttpServerTest, RepeatedOrMissingHostHeadersGiveNoHost) {
    // An empty host makes requestText leave out the Host line altogether.
    EXPECT_EQ(roundTrip(server->address(), requestText("GET", "/", "")).body, "GET / host= body=");
    // The extra header adds a second Host line; a repeated Host echoes as empty, just like a
    // missing one.
    EXPECT_EQ(roundTrip(server->address(), requestText("GET", "/", "a:1", {}, "Host: a:1\r\n")).body,
              "GET / host= body=");
}

TEST_F(HttpServerTest, HeadAnswersCarryTheLengthButNoBody) {
    auto res = roundTrip(server->address(), requestText("HEAD", "/x", "h"));
    EXPECT_EQ(res.status, 200);
    EXPECT_EQ(res.body, "");
    // The length is that of the text a GET would echo: "HEAD /x host=h body=" is 20 bytes, while
    // the body itself stays empty.
    EXPECT_EQ(res.header("Content-Length").value_or(""), std::to_string(std::string("HEAD /x host=h body=").size()));
}

TEST_F(HttpServerTest, AFailingHandlerAnswers500) {
    auto res = roundTrip(server->address(), requestText("GET", "/boom", "h"));
    EXPECT_EQ(res.status, 500);
    // The body is the server's own text, not the exception's "boom".
    EXPECT_EQ(res.body, "erreur interne");
}

TEST_F(HttpServerTest, MalformedRequestsAnswer400) {
    auto res = roundTrip(server->address(), "NOT HTTP AT ALL\r\n\r\n");
    EXPECT_EQ(res.status, 400);
}

TEST_F(HttpServerTest, ServesRequestsConcurrently) {
    std::vector<std::thread> threads;
    std::atomic<int> ok{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            auto target = "/n" + std::to_string(i);
            // Each thread asks for its own target, so an answer meant for another thread fails the
            // comparison and is not counted.
            auto r = httpExchange(server->address(), requestText("GET", target, "h"));
            if (r && r->body == "GET " + target + " host=h body=") ++ok;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(ok.load(), 8);
}

// Tells when the header of a request has been read: the server then waits for the body.
class headerWatcher final : public httpHandler {
public:
    // Mutable and atomic because the const bodyLimit sets it on a server thread while the test
    // polls it.
    mutable std::atomic<bool> headerRead{false};
    std::size_t bodyLimit(const httpRequest&) const override {
        // bodyLimit is called once the head is parsed, so the flag tells the test that the server
        // is now waiting for the body.
        headerRead = true;
        return 100;
    }
    httpResponse handle(const httpRequest&) override { return {200, {}, "fini"}; }
};

TEST(HttpServerStop, ClosesIdleConnectionsAndReturns) {
    auto s = httpServer::listen("127.0.0.1", 0);
    ASSERT_TRUE(s.ok());
    auto server = std::move(*s);
    auto watcher = std::make_shared<headerWatcher>();
    server->serve(watcher);
    // A client that sent its header and 3 bytes of a 10-byte body, then waits:
    // the server must not wait for it.
    std::atomic<bool> answered{true};
    // The client declares 10 bytes but sends only 3, and waits up to 60 s; it needs its own thread
    // because the exchange blocks.
    std::thread client([&, address = server->address()] {
        answered = httpExchange(address, "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 10\r\n\r\nabc",
                                std::chrono::seconds(60))
                       .ok();
    });
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The server is reset only after the head is read, so the connection under test really is
    // waiting for the rest of its body.
    while (!watcher->headerRead && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(watcher->headerRead) << "the server holds the connection, waiting for the body";
    auto start = std::chrono::steady_clock::now();
    // Destroying the server has to drop the half-read connection, so the client gets no answer and
    // answered turns false.
    server.reset();
    client.join();
    EXPECT_FALSE(answered.load());
    // Far below both the client's limit and the server's idle time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(HttpServerListen, RefusesABadAddress) {
    auto s = httpServer::listen("not an address", 0);
    ASSERT_FALSE(s.ok());
    // The error message names the address that was refused.
    EXPECT_NE(s.message().find("not an address"), std::string::npos);
}

}  // namespace http_server_test
}  // namespace kalmeo
