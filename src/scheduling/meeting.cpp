#include "scheduling/meeting.hpp"

namespace kalmeo {

namespace {
constexpr std::int64_t fileTimeOf1970 = 116'444'736'000'000'000;
constexpr std::int64_t staleAfter = 43'200LL * 10'000'000;  // 12 hours in file-time units
}  // namespace

bool busyNotificationState(int state) { return state == 2 || state == 3 || state == 4; }

std::int64_t fileTimeOf(instant t) { return t.nanos() / 100 + fileTimeOf1970; }

bool deviceInUse(std::optional<std::uint64_t> start, std::optional<std::uint64_t> stop, instant now) {
    if (!start || !stop || *start == 0 || *stop != 0) return false;
    // A start at or before 1970 is no real use; above the signed range it is no time at all.
    if (*start <= static_cast<std::uint64_t>(fileTimeOf1970) || *start > INT64_MAX) return false;
    return fileTimeOf(now) - static_cast<std::int64_t>(*start) < staleAfter;
}

}  // namespace kalmeo
