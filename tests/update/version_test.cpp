/*
 * Tests parseVersion, which reads exactly three dot-separated decimal numbers with whitespace
 * allowed around them, and newerVersion, which compares two version strings. Each table is checked
 * row by row, and the input is printed on failure.
 */
#include <gtest/gtest.h>

#include "update/version.hpp"

namespace kalmeo {
namespace version_test {

TEST(ParseVersion, AcceptsThreeNumbersAroundSpace) {
    struct row {
        const char* text;
        std::optional<versionNumbers> parsed;
    } rows[] = {
        {"1.2.10", versionNumbers{1, 2, 10}},
        {" 1.1.0 ", versionNumbers{1, 1, 0}},
        {"\t0.0.0\n", versionNumbers{0, 0, 0}},
        {"\u00a01.0.3\u2003", versionNumbers{1, 0, 3}},
        {"01.002.0003", versionNumbers{1, 2, 3}},
        {"18446744073709551615.0.0", versionNumbers{18446744073709551615u, 0, 0}},
        {"18446744073709551616.0.0", std::nullopt},
        {"2.0", std::nullopt},
        {"1.0.0.1", std::nullopt},
        {"1", std::nullopt},
        {"", std::nullopt},
        {"1.0.", std::nullopt},
        {".1.0", std::nullopt},
        {"1..0", std::nullopt},
        {"1.0.0a", std::nullopt},
        {"v1.0.0", std::nullopt},
        {"-1.0.0", std::nullopt},
        {"+1.0.0", std::nullopt},
        {"1. 0.0", std::nullopt},
        {"1.0.0-beta", std::nullopt},
    };
    // Surrounding whitespace is trimmed, including no-break and em spaces, and leading zeros are
    // allowed. Each part must fit in 64 bits, so 2^64 fails while 2^64 - 1 passes. Signs, letters,
    // empty parts, inner spaces and any count other than three parts fail.
    for (const auto& r : rows) EXPECT_EQ(parseVersion(r.text), r.parsed) << "[" << r.text << "]";
}

TEST(NewerVersion, ComparesNumbersFromTheFirst) {
    struct row {
        const char* a;
        const char* b;
        bool newer;
    } rows[] = {
        {"1.0.10", "1.0.9", true}, {"1.0.9", "1.0.10", false}, {"2.0.0", "1.9.9", true},
        {"1.1.0", "1.0.99", true}, {"1.0.0", "1.0.0", false},  {" 1.1.0 ", "1.0.0", true},
        {"1.0", "0.0.1", false},   {"1.0.1", "1.0", false},    {"abc", "1.0.0", false},
        {"0.9.9", "1.0.0", false},
    };
    // Parts compare as numbers from the first, so 1.0.10 is newer than 1.0.9. If either side does
    // not parse the answer is false, and equal versions are not newer.
    for (const auto& r : rows) EXPECT_EQ(newerVersion(r.a, r.b), r.newer) << r.a << " vs " << r.b;
}

}  // namespace version_test
}  // namespace kalmeo
