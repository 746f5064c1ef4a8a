// The head of an HTTP request as anyone on the machine may send it to the
// settings server: read by the server's parser, then checked and answered by the
// server's own front and routes, with a host and an installation that only
// record, over a scratch data folder. The seeds write the token path as "/jeton"
// and the listener's address as "127.0.0.1:5000"; both are replaced by the
// server's own, so that mutations reach the routes behind the token.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "../tests/panel/settings_fakes.hpp"
#include "../tests/test_support.hpp"
#include "panel/http_server.hpp"
#include "panel/settings_server.hpp"
#include "update/update_store.hpp"

namespace {

struct servedPanel {
    kalmeo::testing::scratchDir dir;
    kalmeo::testing::fakeHost host;
    kalmeo::testing::fakeInstall install;
    kalmeo::updateStore updates{kalmeo::updatePath(dir.path()), [] { return std::nullopt; }};
    std::unique_ptr<kalmeo::settingsServer> server;
    std::shared_ptr<kalmeo::httpHandler> front;

    servedPanel() {
        // One instant for the whole run, so that an input found answers the same again.
        kalmeo::settingsServerOptions options{dir.path(), &updates, [t = kalmeo::now()] { return t; },
                                              "https://essai.invalid"};
        server = std::make_unique<kalmeo::settingsServer>(host, install, std::move(options));
        if (!server->listen()) __builtin_trap();
        front = server->front();
    }
};

servedPanel& panel() {
    static servedPanel p;
    return p;
}

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    servedPanel& p = panel();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    replaceAll(bytes, "/jeton", p.server->prefix());
    replaceAll(bytes, "127.0.0.1:5000", p.server->address());
    auto head = kalmeo::parseRequestHead(bytes);
    if (!head) return 0;
    (void)p.front->bodyLimit(*head);
    auto answer = p.front->handle(*head);
    if (answer.status < 100 || answer.status > 599) __builtin_trap();
    return 0;
}
