#pragma once
// A small router: method and path patterns with "{name}" (one path segment) and
// "{name...}" (the rest of the path) wildcards, a body limit per route, and the
// usual defaults: 404 for an unknown path, 405 for a known path with another method.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_text.hpp"
#include "panel/http_server.hpp"

namespace kalmeo {

using routeParams = std::map<std::string, std::string, std::less<>>;
using routeHandler = std::function<httpResponse(const httpRequest&, const routeParams&)>;

inline constexpr std::string_view notFoundText = "404 page not found";
inline constexpr std::string_view badRequestText = "requête invalide";

class router {
public:
    // Registers a route; GET routes also answer HEAD. Wildcard values are
    // percent-decoded; "{name...}" gives the decoded rest of the path.
    void add(std::string_view method, std::string_view pattern, std::size_t bodyLimit, routeHandler handler);

    // The body limit of the route that will answer, or 0 when none will.
    std::size_t bodyLimit(const httpRequest& head) const;
    httpResponse dispatch(const httpRequest& request) const;

private:
    struct segment {
        std::string text;  // a literal, or the wildcard's name
        bool wildcard = false;
        bool rest = false;
    };
    struct route {
        std::string method;
        std::vector<segment> segments;
        std::size_t bodyLimit = 0;
        routeHandler handler;
    };
    static bool matches(const route& r, const std::vector<std::string>& parts, routeParams* params);
    const route* find(const httpRequest& request, routeParams* params, std::string* allowed) const;

    std::vector<route> routes_;
};

// The path split at "/" after its leading one, each part percent-decoded; nothing
// when the path does not start with "/" or holds a bad escape.
std::optional<std::vector<std::string>> splitPath(std::string_view path);
std::optional<std::string> percentDecode(std::string_view s, bool plusIsSpace = false);
// The first value of a query parameter ("a=1&b=2"), decoded; nothing when absent.
std::optional<std::string> queryValue(std::string_view query, std::string_view key);

// Plain text answers, as the panel shows them.
httpResponse textResponse(int status, std::string_view text);
// Compact JSON with HTML characters escaped, ending with a line feed.
httpResponse jsonResponse(const ojson& value, int status = 200);

}  // namespace kalmeo
