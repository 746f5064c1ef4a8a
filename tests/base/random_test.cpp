#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>

#include "base/random.hpp"

namespace kalmeo {
namespace {

TEST(Random, BetweenStaysInItsClosedRangeAndReachesBothEnds) {
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = between(2, 5);
        ASSERT_GE(v, 2);
        ASSERT_LE(v, 5);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4, 5}));
    EXPECT_EQ(between(7, 7), 7);
}

TEST(Random, Uniform01IsHalfOpen) {
    for (int i = 0; i < 1000; ++i) {
        double u = uniform01();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
}

TEST(Random, HexIdsAreLowerCaseAndDistinct) {
    std::string a = hexId(8), b = hexId(8);
    EXPECT_TRUE(std::regex_match(a, std::regex("^[0-9a-f]{16}$"))) << a;
    EXPECT_NE(a, b);
    EXPECT_EQ(hexId(16).size(), 32u);
}

TEST(Random, SharedGeneratorIsSafeAcrossThreads) {
    std::vector<std::thread> threads;
    std::vector<int> bad(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&bad, t] {
            for (int i = 0; i < 5000; ++i)
                if (int v = between(0, 9); v < 0 || v > 9) ++bad[t];
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(bad, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace kalmeo
