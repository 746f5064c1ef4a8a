/*
 * Checks sunTimes against published sunrise and sunset times, its failure at polar night, and
 * isDaytime. isDaytime follows the sun when a home country is set and falls back to a fixed clock
 * window otherwise. Each test fixes the local offset with zoneOverride, so localInstant readings
 * do not depend on the machine.
 */
#include <gtest/gtest.h>

#include "render/sun.hpp"
#include "test_support.hpp"

namespace kalmeo {
namespace {

// Minutes between an instant and a local clock reading on the same day.
double minutesFrom(instant t, int year, int month, int day, int hour, int minute) {
    // The result is positive when t comes after the clock reading. Seconds are divided by 60 to
    // give minutes.
    return toSeconds(t - localInstant(year, month, day, hour, minute)) / 60;
}

TEST(Sun, TimesCloseToPublishedValues) {
    struct row {
        const char* place;
        double lat, lon;
        int offsetHours, year, month, day;
        int riseH, riseM, setH, setM;  // published local times
    };
    const row rows[] = {
        {"Paris, solstice d'été", 48.86, 2.35, 2, 2024, 6, 21, 5, 47, 21, 58},
        {"Paris, solstice d'hiver", 48.86, 2.35, 1, 2024, 12, 21, 8, 42, 16, 56},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.place);
        // Paris is two hours ahead in June and one hour ahead in December, matching the published
        // local times.
        testing::zoneOverride zone(r.offsetHours * 3600);
        auto sun = sunTimes(localInstant(r.year, r.month, r.day, 12, 0), r.lat, r.lon);
        ASSERT_TRUE(sun.ok);
        EXPECT_NEAR(minutesFrom(sun.sunrise, r.year, r.month, r.day, r.riseH, r.riseM), 0, 1.0);
        EXPECT_NEAR(minutesFrom(sun.sunset, r.year, r.month, r.day, r.setH, r.setM), 0, 1.0);
    }
}

TEST(Sun, PolarNightHasNoTimes) {
    testing::zoneOverride zone(3600);
    // At 78.2° north in late December the sun never rises, so there are no times to give.
    EXPECT_FALSE(sunTimes(localInstant(2024, 12, 21, 12, 0), 78.2, 15.6).ok);
}

TEST(Sun, DaytimeFollowsSunriseAndSunsetAtTheHomeCountry) {
    testing::zoneOverride zone(0);
    testing::detectedCountryOverride none("");
    // A home country is set while the detected country is forced empty. Clearing the home at the
    // end keeps other tests on the clock rule.
    setHome("SN");
    auto sun = sunTimes(localInstant(2024, 3, 20, 12, 0), 14.69, -17.45);
    // Daytime is the half-open span from sunrise up to, but not including, sunset.
    EXPECT_FALSE(isDaytime(sun.sunrise - 1ns));
    EXPECT_TRUE(isDaytime(sun.sunrise));
    EXPECT_TRUE(isDaytime(sun.sunset - 1ns));
    EXPECT_FALSE(isDaytime(sun.sunset));
    // 07:10 in Dakar is before sunrise, although the clock rule would call it day.
    EXPECT_FALSE(isDaytime(localInstant(2024, 3, 20, 7, 10)));
    setHome("");
}

TEST(Sun, ClockRuleWithoutAPlace) {
    testing::zoneOverride zone(-8 * 3600);
    testing::detectedCountryOverride none("");
    setHome("");
    struct row { int h, m; bool day; };
    // Without a place, day runs from 07:00 up to, but not including, 19:00 local time.
    for (auto r : {row{6, 59, false}, row{7, 0, true}, row{18, 59, true}, row{19, 0, false}}) {
        EXPECT_EQ(isDaytime(localInstant(2024, 6, 1, r.h, r.m)), r.day) << r.h << ":" << r.m;
    }
}

}  // namespace
}  // namespace kalmeo
