/*
 * Parses request paths and queries and matches them against routes in registration order. add
 * turns each pattern into literal and wildcard segments; find decodes the request path once, tries
 * each route, and notes the methods of routes whose path fits under another method. dispatch turns
 * that into the handler's answer, a 413, a 405 with an Allow header, or a 404. bodyLimit runs the
 * same lookup on the head before the body is read, so the limit comes from the route that later
 * answers.
 */
#include "panel/router.hpp"

namespace kalmeo {

namespace {

// Gives -1 for any character that is not a hex digit, which percentDecode treats as a bad escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Always gives at least one piece: an empty input gives one empty piece, and a trailing separator
// gives an empty last piece, so "a/" splits into "a" and "".
std::vector<std::string_view> splitOn(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        auto at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return out;
        start = at + 1;
    }
}

}  // namespace

// A '%' must be followed by two hex digits or the whole string fails: "%41" gives "A", while "%4"
// at the end or "%zz" gives nothing. '+' turns into a space only when plusIsSpace is set, as for
// query text.
std::optional<std::string> percentDecode(std::string_view s, bool plusIsSpace) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '%') {
            if (i + 2 >= s.size()) return std::nullopt;
            int hi = hexValue(s[i + 1]);
            int lo = hexValue(s[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// The path "/tok/" gives "tok" and an empty part, which matches a pattern ending in "/"; "/tok"
// gives only "tok" and does not.
std::optional<std::vector<std::string>> splitPath(std::string_view path) {
    if (path.empty() || path[0] != '/') return std::nullopt;
    std::vector<std::string> parts;
    for (auto raw : splitOn(path.substr(1), '/')) {
        auto decoded = percentDecode(raw);
        if (!decoded) return std::nullopt;
        parts.push_back(std::move(*decoded));
    }
    return parts;
}

// The first pair whose decoded name equals the key answers; a name without '=' gives an empty
// value, and a pair whose value fails to decode is skipped, so "jours=%zz&jours=7" gives "7".
std::optional<std::string> queryValue(std::string_view query, std::string_view key) {
    if (query.empty()) return std::nullopt;
    for (auto pair : splitOn(query, '&')) {
        if (pair.empty()) continue;
        auto eq = pair.find('=');
        auto name = percentDecode(pair.substr(0, eq), true);
        if (!name || *name != key) continue;
        if (eq == std::string_view::npos) return std::string();
        if (auto value = percentDecode(pair.substr(eq + 1), true)) return value;
    }
    return std::nullopt;
}

void router::add(std::string_view method, std::string_view pattern, std::size_t bodyLimit, routeHandler handler) {
    route r{std::string(method), {}, bodyLimit, std::move(handler)};
    // A leading '/' is dropped before splitting, so "/api/x" and "api/x" give the same segments.
    for (auto part : splitOn(pattern.substr(pattern.starts_with('/') ? 1 : 0), '/')) {
        segment s;
        // Only a part wrapped whole in braces is a wildcard; "{name...}" loses its three dots and
        // becomes a rest wildcard named "name".
        if (part.size() >= 2 && part.front() == '{' && part.back() == '}') {
            s.wildcard = true;
            s.text = std::string(part.substr(1, part.size() - 2));
            if (s.text.ends_with("...")) {
                s.rest = true;
                s.text.resize(s.text.size() - 3);
            }
        } else {
            s.text = std::string(part);
        }
        r.segments.push_back(std::move(s));
    }
    routes_.push_back(std::move(r));
}

// Walks the segments against the decoded parts. A rest segment ends the match at once and takes
// whatever is left, even nothing, rejoined with '/'. Params are written only when a map is given,
// so find can test a route without filling one.
bool router::matches(const route& r, const std::vector<std::string>& parts, routeParams* params) {
    std::size_t i = 0;
    for (const auto& s : r.segments) {
        if (s.rest) {
            if (params) {
                std::string rest;
                for (std::size_t j = i; j < parts.size(); ++j) rest += (j > i ? "/" : "") + parts[j];
                (*params)[s.text] = rest;
            }
            return true;
        }
        if (i >= parts.size()) return false;
        if (s.wildcard) {
            // A one-segment wildcard refuses an empty part, so "/fonds/" does not match
            // "/fonds/{id}".
            if (parts[i].empty()) return false;
            if (params) (*params)[s.text] = parts[i];
        } else if (parts[i] != s.text) {
            return false;
        }
        ++i;
    }
    // Without a rest segment every part must be used, so a path with extra trailing parts fails.
    return i == parts.size();
}

const router::route* router::find(const httpRequest& request, routeParams* params, std::string* allowed) const {
    auto parts = splitPath(request.path());
    if (!parts) return nullptr;
    // HEAD is looked up as GET, which is how every GET route answers HEAD.
    std::string_view method = request.method == "HEAD" ? std::string_view("GET") : std::string_view(request.method);
    for (const auto& r : routes_) {
        // Routes are first tested without params; only the route that answers is matched again to
        // fill them.
        if (!matches(r, *parts, nullptr)) continue;
        if (r.method == method) {
            if (params) matches(r, *parts, params);
            return &r;
        }
        // Each method enters the Allow list once and a GET brings HEAD with it: GET and PUT routes
        // on one path give "GET, HEAD, PUT".
        if (allowed && allowed->find(r.method) == std::string::npos) {
            if (!allowed->empty()) *allowed += ", ";
            *allowed += r.method;
            if (r.method == "GET") *allowed += ", HEAD";
        }
    }
    return nullptr;
}

std::size_t router::bodyLimit(const httpRequest& head) const {
    const route* r = find(head, nullptr, nullptr);
    return r ? r->bodyLimit : 0;
}

httpResponse router::dispatch(const httpRequest& request) const {
    routeParams params;
    std::string allowed;
    if (const route* r = find(request, &params, &allowed)) {
        // A body sent where none is taken was refused unread: the route does not run.
        if (request.bodyTooLarge && r->bodyLimit == 0) return textResponse(413, "413 request entity too large");
        // A too-large body on a route with a positive limit still reaches the handler, which must
        // check bodyTooLarge itself.
        return r->handler(request, params);
    }
    if (!allowed.empty()) {
        httpResponse res = textResponse(405, "405 method not allowed");
        res.headers.emplace_back("Allow", allowed);
        return res;
    }
    // Reached only when no route fits the path under any method.
    return textResponse(404, notFoundText);
}

httpResponse textResponse(int status, std::string_view text) {
    return {status, {{"Content-Type", "text/plain; charset=utf-8"}, {"X-Content-Type-Options", "nosniff"}},
            std::string(text)};
}

httpResponse jsonResponse(const ojson& value, int status) {
    return {status, {{"Content-Type", "application/json"}}, jsonText(value, {0, true}) + "\n"};
}

}  // namespace kalmeo
