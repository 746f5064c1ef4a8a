/*
 * Splits absolute URLs into scheme and host and decides from them whether a redirect may be
 * followed. Both platform clients call redirectAllowed before each hop.
 */
#include "update/http_get.hpp"

#include "base/text.hpp"

namespace kalmeo {

namespace {

struct urlParts {
    std::string_view scheme;
    std::string_view host;
};

// The scheme and the host of an absolute "scheme://[user@]host[:port]/..." URL.
urlParts partsOf(std::string_view url) {
    urlParts out;
    auto colon = url.find("://");
    if (colon == std::string_view::npos) return out;
    out.scheme = url.substr(0, colon);
    std::string_view rest = url.substr(colon + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    if (rest.starts_with("[")) {
        // A bracketed host keeps its brackets. With no closing bracket, find gives npos, npos + 1
        // wraps to 0, and the host is empty.
        out.host = rest.substr(0, rest.find(']') + 1);
    } else {
        out.host = rest.substr(0, rest.find(':'));
    }
    return out;
}

}  // namespace

bool redirectAllowed(std::string_view from, std::string_view to) {
    urlParts a = partsOf(from), b = partsOf(to);
    // An empty host on either side, as from a URL without "://", refuses the redirect.
    if (a.host.empty() || b.host.empty() || !equalsIgnoreCaseAscii(a.host, b.host)) return false;
    bool secureBefore = equalsIgnoreCaseAscii(a.scheme, "https");
    // The allowed hops are https to https, http to https and http to http. https to http and any
    // other target scheme are refused.
    if (equalsIgnoreCaseAscii(b.scheme, "https")) return true;
    return equalsIgnoreCaseAscii(b.scheme, "http") && !secureBefore;
}

}  // namespace kalmeo
