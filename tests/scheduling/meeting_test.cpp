/*
 * Checks the pure rules behind meeting detection: which notification states count as busy, how an
 * instant becomes a Windows file time, and when a device's start and stop file times mean it is in
 * use.
 */
#include <gtest/gtest.h>

#include "scheduling/meeting.hpp"

namespace kalmeo {
namespace meeting_test {

TEST(Meeting, NotificationStatesThatCountAsBusy) {
    // 2 full-screen or presentation settings, 3 full-screen Direct3D, 4 presentation mode.
    for (int state = 0; state <= 8; ++state)
        EXPECT_EQ(busyNotificationState(state), state >= 2 && state <= 4) << state;
}

TEST(Meeting, FileTimeCountsFrom1601) {
    EXPECT_EQ(fileTimeOf(instant::fromUnixSeconds(0)), 116'444'736'000'000'000);
    // File times count 100-nanosecond ticks, so one second adds 10'000'000 and one microsecond
    // adds 10.
    EXPECT_EQ(fileTimeOf(instant::fromUnixSeconds(1) + 1us), 116'444'736'010'000'010);
}

TEST(Meeting, DeviceInUseRule) {
    const instant now = utcInstant(2026, 3, 2, 9, 0, 0);
    const std::uint64_t ft = static_cast<std::uint64_t>(fileTimeOf(now));
    constexpr std::uint64_t second = 10'000'000;
    constexpr std::uint64_t in1970 = 116'444'736'000'000'000;
    using value = std::optional<std::uint64_t>;
    struct row {
        const char* name;
        value start, stop;
        bool inUse;
    };
    // A use needs both values, a stop of 0, and a start after 1970 that is less than 12 hours
    // back: 11 h 59 min still counts, 12 h does not.
    const row rows[] = {
        {"a call running for ten minutes", ft - 600 * second, 0, true},
        {"started this very moment", ft, 0, true},
        {"the call ended", ft - 600 * second, ft - 10 * second, false},
        {"start of 0", 0, 0, false},
        {"start in 1970", in1970, 0, false},
        {"start just after 1970, long ago", in1970 + 1, 0, false},
        {"started 11 h 59 min ago", ft - (11 * 3600 + 59 * 60) * second, 0, true},
        {"started 12 h ago", ft - 12 * 3600 * second, 0, false},
        {"started 12 h and more ago", ft - 13 * 3600 * second, 0, false},
        {"no stop value (or not 64-bit)", ft - 600 * second, std::nullopt, false},
        {"no start value (or not 64-bit)", std::nullopt, 0, false},
        {"no values", std::nullopt, std::nullopt, false},
        {"a start beyond the file-time range", ~std::uint64_t{0}, 0, false},
    };
    for (const auto& r : rows) EXPECT_EQ(deviceInUse(r.start, r.stop, now), r.inUse) << r.name;
}

}  // namespace meeting_test
}  // namespace kalmeo
