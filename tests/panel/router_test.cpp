/*
 * Unit tests of the router and of its decoding helpers, run without a network. The fixture
 * registers seven routes under "/t/", and each one answers 200 with its own name followed by "
 * key=value" for each parameter, so a response body shows which route ran and what it was given.
 * The tests then call dispatch directly and check matching, parameter decoding, the 404 and 405
 * defaults, per-route body limits and requests whose body was refused. Standalone tests cover
 * percentDecode, queryValue, splitPath and jsonResponse.
 */
#include <gtest/gtest.h>

#include "panel/router.hpp"

namespace kalmeo {
namespace router_test {

// Only the method and target are filled in; each test sets any other field it needs.
httpRequest request(std::string method, std::string target) {
    httpRequest r;
    r.method = std::move(method);
    r.target = std::move(target);
    return r;
}

// Each route answers with its own name and the parameters it received.
class RouterTest : public ::testing::Test {
protected:
    // The third argument is the route's body limit in bytes; 0 marks a route that takes no body.
    // {id} matches exactly one segment, while {name...} takes the rest of the path, slashes
    // included, and may be empty.
    void SetUp() override {
        add("GET", "/t/", 0, "page");
        add("GET", "/t/api/state", 0, "state");
        add("PUT", "/t/api/config", 100, "config");
        add("POST", "/t/api/fonds", 1000, "upload");
        add("GET", "/t/api/fonds", 0, "list");
        add("DELETE", "/t/api/fonds/{id}", 0, "delete");
        add("GET", "/t/polices/{name...}", 0, "font");
    }
    void add(const char* method, const char* pattern, std::size_t limit, std::string name) {
        // `name` is captured by value because the handler is called after add has returned.
        r.add(method, pattern, limit, [name](const httpRequest&, const routeParams& params) {
            std::string body = name;
            for (const auto& [k, v] : params) body += " " + k + "=" + v;
            return textResponse(200, body);
        });
    }
    router r;
};

// Decoding happens after the path is split. An escaped slash inside a parameter becomes a real
// slash, but "api%2Fstate" no longer matches the two fixed segments. HEAD is answered by the GET
// route, and the query string plays no part in matching.
TEST_F(RouterTest, MatchesMethodAndPathWithDecodedParameters) {
    struct row {
        const char* method;
        const char* target;
        int status;
        const char* body;
    } rows[] = {
        {"GET", "/t/", 200, "page"},
        {"GET", "/t/api/state", 200, "state"},
        {"GET", "/t/api/state?x=1", 200, "state"},
        {"HEAD", "/t/api/state", 200, "state"},
        {"GET", "/t/api/fonds", 200, "list"},
        {"POST", "/t/api/fonds", 200, "upload"},
        {"DELETE", "/t/api/fonds/0123456789abcdef", 200, "delete id=0123456789abcdef"},
        {"DELETE", "/t/api/fonds/..%2F..%2Fx", 200, "delete id=../../x"},
        {"GET", "/t/polices/a/b/Nunito.ttf", 200, "font name=a/b/Nunito.ttf"},
        {"GET", "/t/polices/%2E%2E%5Cx", 200, "font name=..\\x"},
        {"GET", "/t/polices/", 200, "font name="},
        // Unknown paths, other tokens, extra or missing segments, bad escapes.
        {"GET", "/u/api/state", 404, "404 page not found"},
        {"GET", "/t", 404, "404 page not found"},
        {"GET", "/", 404, "404 page not found"},
        {"GET", "/t/api/state/", 404, "404 page not found"},
        {"GET", "/t//api/state", 404, "404 page not found"},
        {"GET", "/t/api%2Fstate", 404, "404 page not found"},
        {"GET", "/t/api/st%zzate", 404, "404 page not found"},
        {"DELETE", "/t/api/fonds/", 404, "404 page not found"},
        {"DELETE", "/t/api/fonds/a/b", 404, "404 page not found"},
        {"GET", "t/api/state", 404, "404 page not found"},
        // Known paths with another method.
        {"POST", "/t/api/state", 405, "405 method not allowed"},
        {"GET", "/t/api/config", 405, "405 method not allowed"},
        {"PUT", "/t/api/fonds", 405, "405 method not allowed"},
    };
    // Each row is dispatched on its own, and the method and target are printed when a row fails.
    for (const auto& row : rows) {
        auto res = r.dispatch(request(row.method, row.target));
        EXPECT_EQ(res.status, row.status) << row.method << " " << row.target;
        EXPECT_EQ(res.body, row.body) << row.method << " " << row.target;
    }
}

// The Allow list follows registration order (POST, then GET) and adds HEAD after GET. The header
// name is looked up without regard to case.
TEST_F(RouterTest, MethodNotAllowedNamesTheAllowedMethods) {
    auto res = r.dispatch(request("DELETE", "/t/api/fonds"));
    EXPECT_EQ(res.status, 405);
    EXPECT_EQ(res.header("allow").value_or(""), "POST, GET, HEAD");
    EXPECT_EQ(res.header("Content-Type").value_or(""), "text/plain; charset=utf-8");
}

// The limit comes from the route that would answer. A method that finds no route, or a path that
// finds none, gives 0.
TEST_F(RouterTest, BodyLimitIsTheAnsweringRoutes) {
    EXPECT_EQ(r.bodyLimit(request("PUT", "/t/api/config")), 100u);
    EXPECT_EQ(r.bodyLimit(request("POST", "/t/api/fonds")), 1000u);
    EXPECT_EQ(r.bodyLimit(request("GET", "/t/api/fonds")), 0u);
    EXPECT_EQ(r.bodyLimit(request("POST", "/t/api/config")), 0u);
    EXPECT_EQ(r.bodyLimit(request("PUT", "/elsewhere")), 0u);
}

// With bodyTooLarge set, a route whose limit is 0 answers 413 without running. A route that has a
// limit runs and handles the refusal itself. When no route matches, 404 and 405 come first.
TEST_F(RouterTest, ABodyRefusedUnreadRunsNoRouteThatTakesNone) {
    struct row {
        const char* method;
        const char* target;
        int status;
        const char* body;
    } rows[] = {
        // The route takes no body: it does not run.
        {"GET", "/t/api/state", 413, "413 request entity too large"},
        {"DELETE", "/t/api/fonds/0123456789abcdef", 413, "413 request entity too large"},
        // The route takes one and says itself what a refused one means.
        {"PUT", "/t/api/config", 200, "config"},
        {"POST", "/t/api/fonds", 200, "upload"},
        // No route: the usual defaults.
        {"PUT", "/elsewhere", 404, "404 page not found"},
        {"POST", "/t/api/state", 405, "405 method not allowed"},
    };
    for (const auto& row : rows) {
        httpRequest req = request(row.method, row.target);
        req.bodyTooLarge = true;
        auto res = r.dispatch(req);
        EXPECT_EQ(res.status, row.status) << row.method << " " << row.target;
        EXPECT_EQ(res.body, row.body) << row.method << " " << row.target;
    }
}

// '+' is kept unless the second argument asks for form decoding. A lone '%', a single hex digit or
// a non-hex digit makes the result empty.
TEST(PercentDecode, DecodesEscapesAndRefusesBrokenOnes) {
    EXPECT_EQ(percentDecode("a%20b%2F%2e%C3%A9").value_or("?"), "a b/.é");
    EXPECT_EQ(percentDecode("a+b").value_or("?"), "a+b");
    EXPECT_EQ(percentDecode("a+b", true).value_or("?"), "a b");
    for (const char* bad : {"%", "%2", "a%g0", "%0z", "abc%"}) EXPECT_FALSE(percentDecode(bad)) << bad;
}

// The first matching key wins, and the key is decoded too. A key with no '=' gives an empty value.
// Keys that only start the same way do not match, and an empty query gives no value.
TEST(QueryValue, GivesTheFirstDecodedValue) {
    EXPECT_EQ(queryValue("theme=code", "theme").value_or("?"), "code");
    EXPECT_EQ(queryValue("a=1&theme=pays&theme=code", "theme").value_or("?"), "pays");
    EXPECT_EQ(queryValue("theme=mon+pays%21", "theme").value_or("?"), "mon pays!");
    EXPECT_EQ(queryValue("theme", "theme").value_or("?"), "");
    EXPECT_EQ(queryValue("th%65me=x", "theme").value_or("?"), "x");
    EXPECT_FALSE(queryValue("", "theme"));
    EXPECT_FALSE(queryValue("themes=x&them=y", "theme"));
}

// The path is split on '/' before decoding, so %2F stays inside its segment, and "//" at the end
// gives two empty segments. A path that does not start with '/', or an empty one, gives no value.
TEST(SplitPath, SplitsThenDecodesEachSegment) {
    auto parts = splitPath("/a/b%2Fc//");
    ASSERT_TRUE(parts);
    EXPECT_EQ(*parts, (std::vector<std::string>{"a", "b/c", "", ""}));
    EXPECT_FALSE(splitPath("a/b"));
    EXPECT_FALSE(splitPath(""));
}

TEST(JsonResponse, IsCompactEscapedAndEndsWithALineFeed) {
    ojson v = ojson::object();
    v["texte"] = "<b>é & ü</b>";
    v["n"] = 30.0;
    auto res = jsonResponse(v);
    EXPECT_EQ(res.status, 200);
    EXPECT_EQ(res.header("Content-Type").value_or(""), "application/json");
    EXPECT_EQ(res.body, "{\"texte\":\"\\u003cb\\u003eé \\u0026 ü\\u003c/b\\u003e\",\"n\":30}\n");
}

}  // namespace router_test
}  // namespace kalmeo
