/*
 * Checks sunTimes against published Paris sunrise and sunset times at both 2024 solstices, within
 * one minute each way. The local zone is forced to the offset of each date. A high-Arctic place in
 * polar night must report no times.
 */
#include <gtest/gtest.h>

#include "base/sun_times.hpp"
#include "test_support.hpp"

namespace kalmeo {
namespace sun_times_test {

// Minutes between an instant and a local clock reading on the same day.
double minutesFrom(instant t, int year, int month, int day, int hour, int minute) {
    // The instant difference in seconds divided by 60 gives a signed gap in minutes, where zero
    // means an exact match.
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
        // The offset is given in seconds: two hours for the June row and one for the December row,
        // Paris summer and winter time.
        testing::zoneOverride zone(r.offsetHours * 3600);
        auto sun = sunTimes(localInstant(r.year, r.month, r.day, 12, 0), r.lat, r.lon);
        ASSERT_TRUE(sun.ok);
        EXPECT_NEAR(minutesFrom(sun.sunrise, r.year, r.month, r.day, r.riseH, r.riseM), 0, 1.0);
        EXPECT_NEAR(minutesFrom(sun.sunset, r.year, r.month, r.day, r.setH, r.setM), 0, 1.0);
    }
}

TEST(Sun, PolarNightHasNoTimes) {
    testing::zoneOverride zone(3600);
    // At 78.2° north on the December solstice the sun stays below the horizon all day, so ok is
    // false.
    EXPECT_FALSE(sunTimes(localInstant(2024, 12, 21, 12, 0), 78.2, 15.6).ok);
}

}  // namespace sun_times_test
}  // namespace kalmeo
