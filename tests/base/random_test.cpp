#include <gtest/gtest.h>

#include <cstdint>
#include <latch>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "base/random.hpp"

namespace kalmeo {
namespace random_test {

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
    // Each draw takes the next output of the one generator: no two threads ever
    // get the same 64-bit value. Unguarded, threads racing on the state read the
    // same word and draws repeat.
    constexpr int threadCount = 4, draws = 50000;
    std::vector<std::vector<std::uint64_t>> got(threadCount);
    std::vector<std::thread> threads;
    std::latch ready(threadCount);  // all draw at the same time
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([&got, &ready, t] {
            got[t].reserve(draws);
            ready.arrive_and_wait();
            for (int i = 0; i < draws; ++i) got[t].push_back(randomU64());
        });
    for (auto& th : threads) th.join();
    std::set<std::uint64_t> distinct;
    for (const auto& values : got) distinct.insert(values.begin(), values.end());
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(threadCount) * draws);
}

}  // namespace random_test
}  // namespace kalmeo
