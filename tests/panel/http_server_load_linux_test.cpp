#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "http_client.hpp"
#include "panel/http_server.hpp"

namespace kalmeo {
namespace {

class okHandler final : public httpHandler {
public:
    std::size_t bodyLimit(const httpRequest&) const override { return 0; }
    httpResponse handle(const httpRequest&) override { return {200, {}, "bonjour"}; }
};

// Connections opened and left silent, as anyone on the machine can do.
class idleConnections {
public:
    idleConnections(const std::string& address, int count) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(std::stoi(address.substr(address.rfind(':') + 1))));
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        for (int i = 0; i < count; ++i) {
            int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0) break;
            fds_.push_back(fd);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) break;
            ++connected;
        }
    }
    ~idleConnections() {
        for (int fd : fds_) ::close(fd);
    }
    int connected = 0;

private:
    std::vector<int> fds_;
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
TEST(HttpServerUnderPressure, IdleConnectionsDoNotStarveARequest) {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    for (int count : {300, 4000}) {
        SCOPED_TRACE(std::to_string(count) + " idle connections");
        auto listened = httpServer::listen("127.0.0.1", 0);
        ASSERT_TRUE(listened.ok()) << listened.message();
        std::unique_ptr<httpServer> server = std::move(*listened);
        server->serve(std::make_shared<okHandler>());
        const std::size_t threadsBefore = threadCount();

        idleConnections idle(server->address(), count);
        ASSERT_EQ(idle.connected, count);
        // A generous deadline: what matters is an answer rather than a wait of minutes.
        auto res = httpExchange(server->address(),
                                testing::requestText("GET", "/etat", server->address()), std::chrono::seconds(10));
        ASSERT_TRUE(res.ok()) << res.message();
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->body, "bonjour");
        // The threads of connections that gave way end at once, long before the idle
        // ones would time out (10 s): checked while all of them are still open.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (threadCount() > threadsBefore + 100 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_LE(threadCount(), threadsBefore + 100);
    }
}

}  // namespace
}  // namespace kalmeo
