/*
 * Checks that isDaytime uses the real sunrise and sunset at the audience's home country when one
 * is known, and otherwise falls back to a fixed clock window in local time. A zone override pins
 * the local offset, so localInstant gives the same instant on every machine.
 */
#include <gtest/gtest.h>

#include "base/sun_times.hpp"
#include "content/audience.hpp"
#include "content/daylight.hpp"
#include "test_support.hpp"

namespace kalmeo {
namespace daylight_test {

TEST(Daylight, DaytimeFollowsSunriseAndSunsetAtTheHomeCountry) {
    // With offset zero, the local clock matches Dakar's, so the 07:10 case below falls on the
    // intended instant.
    testing::zoneOverride zone(0);
    const audience who = makeAudience("SN", "", "");
    auto sun = sunTimes(localInstant(2024, 3, 20, 12, 0), 14.69, -17.45);
    // Both edges are probed one nanosecond apart: sunrise counts as day, and sunset already counts
    // as night.
    EXPECT_FALSE(isDaytime(sun.sunrise - 1ns, who));
    EXPECT_TRUE(isDaytime(sun.sunrise, who));
    EXPECT_TRUE(isDaytime(sun.sunset - 1ns, who));
    EXPECT_FALSE(isDaytime(sun.sunset, who));
    // 07:10 in Dakar is before sunrise, although the clock rule would call it day.
    EXPECT_FALSE(isDaytime(localInstant(2024, 3, 20, 7, 10), who));
}

TEST(Daylight, ClockRuleWithoutAPlace) {
    // A −8 h offset shows that the clock rule reads the local hour from the overridden zone.
    testing::zoneOverride zone(-8 * 3600);
    const audience who;  // no place known
    struct row { int h, m; bool day; };
    // The rows pin the window to [07:00, 19:00): 06:59 and 19:00 are night, while 07:00 and 18:59
    // are day.
    for (auto r : {row{6, 59, false}, row{7, 0, true}, row{18, 59, true}, row{19, 0, false}}) {
        EXPECT_EQ(isDaytime(localInstant(2024, 6, 1, r.h, r.m), who), r.day) << r.h << ":" << r.m;
    }
}

}  // namespace daylight_test
}  // namespace kalmeo
