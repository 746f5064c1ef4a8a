/*
 * Checks the JSON text helpers. shortestNumber prints doubles in their shortest form. jsonText
 * indents ojson values while keeping insertion order. jsonObject turns a std::map into an object
 * in the map's byte-wise key order, empty maps included. The style's second flag escapes the
 * HTML-significant characters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "base/json_text.hpp"

namespace kalmeo {
namespace json_text_test {

TEST(JsonText, NumbersInTheirShortestForm) {
    struct row { double v; const char* text; };
    // 30.0 prints with no fraction, 1e21 switches to exponent form, and 5.000000000000001 keeps
    // all sixteen digits.
    for (auto r : {row{30, "30"}, row{0.1, "0.1"}, row{-2.5, "-2.5"}, row{0, "0"}, row{1e21, "1e+21"},
                   row{5.000000000000001, "5.000000000000001"}}) {
        EXPECT_EQ(shortestNumber(r.v), r.text);
    }
}

TEST(JsonText, IndentedObjectKeepsInsertionOrder) {
    ojson o = ojson::object();
    o["b"] = 30.0;
    o["a"] = ojson::array();
    o["c"] = ojson::object();
    o["d"] = {true, "x"};
    // Empty arrays and objects stay on one line, while a non-empty array nests two more spaces
    // deeper.
    EXPECT_EQ(jsonText(o), "{\n  \"b\": 30,\n  \"a\": [],\n  \"c\": {},\n  \"d\": [\n    true,\n    \"x\"\n  ]\n}");
}

TEST(JsonText, MapsBecomeObjectsInByteOrder) {
    std::map<std::string, std::int64_t> counts{{"sante", 3}, {"Zoo", 1}, {"été", 2}};
    // std::map orders keys by byte value, so upper-case Zoo comes first and the UTF-8 lead byte of
    // été puts it after sante.
    EXPECT_EQ(jsonText(jsonObject(counts), jsonStyle{0}), "{\"Zoo\":1,\"sante\":3,\"été\":2}");
    EXPECT_EQ(jsonText(jsonObject(std::map<std::string, bool>{}), jsonStyle{0}), "{}") << "never null";
}

TEST(JsonText, EscapingWithAndWithoutHtml) {
    ojson o = ojson::object();
    o["k"] = std::string("<a> & \"b\"\n\x01") + std::string(1, '\0') + "é";
    EXPECT_EQ(jsonText(o, {0, false}), "{\"k\":\"<a> & \\\"b\\\"\\n\\u0001\\u0000é\"}");
    EXPECT_EQ(jsonText(o, {0, true}), "{\"k\":\"\\u003ca\\u003e \\u0026 \\\"b\\\"\\n\\u0001\\u0000é\"}");
}

}  // namespace json_text_test
}  // namespace kalmeo
