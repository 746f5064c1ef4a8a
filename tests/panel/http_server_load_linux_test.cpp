#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "http_client.hpp"
#include "panel/http_server.hpp"
#include "raw_connection.hpp"

namespace kalmeo {
namespace http_server_load_linux_test {

class okHandler final : public httpHandler {
public:
    std::size_t bodyLimit(const httpRequest&) const override { return 0; }
    httpResponse handle(const httpRequest&) override { return {200, {}, "bonjour"}; }
};

// Connections opened and left silent, as anyone on the machine can do.
struct idleConnections {
    idleConnections(const std::string& address, int count) {
        for (int i = 0; i < count; ++i) {
            open.push_back(std::make_unique<testing::rawConnection>(address));
            if (!open.back()->connected()) break;
            ++connected;
        }
    }
    std::vector<std::unique_ptr<testing::rawConnection>> open;
    int connected = 0;
};

std::size_t threadCount() {
    std::size_t n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task"); it != std::filesystem::directory_iterator();
         ++it)
        ++n;
    return n;
}

// Hundreds or thousands of silent connections cost the server a bounded number of
// threads and descriptors, and a real request is still answered at once.
// As many as the process may open, up to 4,000: the server keeps 64 at most, so
// a few hundred already show it.
TEST(HttpServerUnderPressure, IdleConnectionsDoNotStarveARequest) {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    getrlimit(RLIMIT_NOFILE, &files);
    // Room left for the server's own descriptors, the test program's and the request's.
    const int most = static_cast<int>(std::min<rlim_t>(4000, files.rlim_cur > 400 ? files.rlim_cur - 400 : 0));
    ASSERT_GE(most, 300) << "the process may open only " << files.rlim_cur << " descriptors";

    for (int count : {300, most}) {
        SCOPED_TRACE(std::to_string(count) + " idle connections");
        auto listened = httpServer::listen("127.0.0.1", 0);
        ASSERT_TRUE(listened.ok()) << listened.message();
        std::unique_ptr<httpServer> server = std::move(*listened);
        server->serve(std::make_shared<okHandler>());
        const std::size_t threadsBefore = threadCount();

        // The idle connections' head timeout (10 s) would end their threads anyway:
        // what follows is checked before it.
        const auto timeoutsBegin = std::chrono::steady_clock::now() + std::chrono::seconds(9);
        idleConnections idle(server->address(), count);
        ASSERT_EQ(idle.connected, count);
        // A generous deadline: what matters is an answer rather than a wait of minutes.
        auto res = httpExchange(server->address(),
                                testing::requestText("GET", "/etat", server->address()), std::chrono::seconds(10));
        ASSERT_TRUE(res.ok()) << res.message();
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->body, "bonjour");
        // The threads of connections that gave way end at once, before the idle ones
        // would time out: checked while all of them are still open.
        while (threadCount() > threadsBefore + 100 && std::chrono::steady_clock::now() < timeoutsBegin)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_LE(threadCount(), threadsBefore + 100);
    }
}

}  // namespace http_server_load_linux_test
}  // namespace kalmeo
