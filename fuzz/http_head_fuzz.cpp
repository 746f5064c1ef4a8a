// The head of an HTTP request as anyone on the machine may send it to the
// settings server: read by the server's parser, then matched by the router.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "panel/http_server.hpp"
#include "panel/router.hpp"

namespace {

const kalmeo::router& routes() {
    static const kalmeo::router r = [] {
        kalmeo::router out;
        auto echo = [](const kalmeo::httpRequest& req, const kalmeo::routeParams& params) {
            std::string text(req.path());
            for (const auto& [k, v] : params) text += k + "=" + v;
            if (auto theme = kalmeo::queryValue(req.query(), "theme")) text += *theme;
            return kalmeo::textResponse(200, text);
        };
        out.add("GET", "/jeton/", 0, echo);
        out.add("GET", "/jeton/api/state", 0, echo);
        out.add("PUT", "/jeton/api/config", 1 << 20, echo);
        out.add("DELETE", "/jeton/api/fonds/{id}", 0, echo);
        out.add("GET", "/jeton/polices/{name...}", 0, echo);
        return out;
    }();
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto head = kalmeo::parseRequestHead(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!head) return 0;
    (void)kalmeo::findHeader(head->headers, "Sec-Fetch-Site");
    (void)routes().bodyLimit(*head);
    auto answer = routes().dispatch(*head);
    if (answer.status < 100 || answer.status > 599) __builtin_trap();
    return 0;
}
