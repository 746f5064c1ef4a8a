/*
 * Checks the time helpers. The zero instant means unset, and civil dates convert to and from day
 * counts around the epoch. Local time follows a zone forced through zoneOverride. Floating minute
 * and second counts truncate to nanoseconds. Conversions and instant arithmetic clamp at the int64
 * limits instead of wrapping.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/time.hpp"
#include "test_support.hpp"

namespace kalmeo {
namespace time_test {

TEST(Time, InstantZeroMeansNotSet) {
    EXPECT_FALSE(instant().isSet());
    EXPECT_TRUE(instant::fromUnixSeconds(1).isSet());
    EXPECT_EQ(instant::fromUnixSeconds(10) - instant::fromUnixSeconds(4), 6s);
}

TEST(Time, CivilDatesRoundTrip) {
    struct row { int y, m, d; std::int64_t days; };
    // Day counts run from 1970-01-01: 11016 is the leap day 2000-02-29, and -1 is the day before
    // the epoch.
    for (auto r : {row{1970, 1, 1, 0}, row{2000, 2, 29, 11016}, row{2024, 12, 31, 20088}, row{1969, 12, 31, -1}}) {
        EXPECT_EQ(daysFromCivil(r.y, r.m, r.d), r.days) << r.y << "-" << r.m << "-" << r.d;
        int y, m, d;
        civilFromDays(r.days, y, m, d);
        EXPECT_EQ(std::tie(y, m, d), std::tie(r.y, r.m, r.d));
    }
}

TEST(Time, LocalTimeFollowsTheChosenZone) {
    instant t = utcInstant(2026, 12, 31, 23, 30);
    {
        testing::zoneOverride zone(3600);
        civilTime c = localTime(t);
        // At UTC+1, 23:30 UTC on 31 December 2026 is 00:30 on 1 January 2027, so the year rolls
        // over and yearDay restarts at 1.
        EXPECT_EQ(std::tie(c.year, c.month, c.day, c.hour, c.minute), std::make_tuple(2027, 1, 1, 0, 30));
        EXPECT_EQ(c.yearDay, 1);
        EXPECT_EQ(utcOffset(t), 3600);
        EXPECT_EQ(localInstant(2027, 1, 1, 0, 30), t);
    }
    {
        testing::zoneOverride zone(-5 * 3600);
        civilTime c = localTime(t);
        // At UTC-5 the same instant is 18:30 on 31 December, and 2026 is not a leap year, so
        // yearDay is 365.
        EXPECT_EQ(std::tie(c.day, c.hour, c.yearDay), std::make_tuple(31, 18, 365));
    }
}

TEST(Time, DurationsFromFloatingCountsTruncate) {
    EXPECT_EQ(fromMinutes(30), 1800s);
    // 1.9 ns truncates to 1 ns rather than rounding up to 2.
    EXPECT_EQ(fromSeconds(0.0000000019), 1ns);
    EXPECT_EQ(fromMinutes(-1), -60s);
}

// Counts from files and forms never wrap around: they saturate.
TEST(Time, ConversionsAndInstantArithmeticSaturate) {
    // 1.6e8 minutes is 9.6e18 ns, above INT64_MAX of about 9.22e18, so it clamps; 1.5e8 minutes is
    // 9e18 ns and fits exactly.
    EXPECT_EQ(fromMinutes(1.6e8), duration::max());
    EXPECT_EQ(fromMinutes(2e8), duration::max());
    EXPECT_EQ(fromSeconds(1e11), duration::max());
    EXPECT_EQ(fromSeconds(1e300), duration::max());
    EXPECT_EQ(fromSeconds(-1e300), duration::min());
    EXPECT_EQ(fromSeconds(std::numeric_limits<double>::infinity()), duration::max());
    // NaN maps to zero rather than to either limit.
    EXPECT_EQ(fromSeconds(std::nan("")), 0ns);
    EXPECT_EQ(fromMinutes(1.5e8), duration(9'000'000'000'000'000'000));

    const instant t = utcInstant(2026, 3, 2);
    EXPECT_EQ((t + duration::max()).nanos(), INT64_MAX);
    // Taking the maximum from a positive instant stays in range, so the result is exact, not
    // clamped.
    EXPECT_EQ((t - duration::max()).nanos(), -INT64_MAX + t.nanos());
    // Going 10 ns below INT64_MIN + 5 would pass the minimum, so the result clamps to INT64_MIN.
    EXPECT_EQ((instant::fromNanos(INT64_MIN + 5) - 10ns).nanos(), INT64_MIN);
    // A difference of instants that overflows clamps to duration::max, or to duration::min the
    // other way round.
    EXPECT_EQ(instant::fromNanos(INT64_MAX) - instant::fromNanos(-5), duration::max());
    EXPECT_EQ(instant::fromNanos(-5) - instant::fromNanos(INT64_MAX), duration::min());
    instant u = t;
    u += duration::max();
    EXPECT_EQ(u.nanos(), INT64_MAX);
    EXPECT_EQ(t + 5s - t, 5s);
}

}  // namespace time_test
}  // namespace kalmeo
