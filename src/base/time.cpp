/*
 * Implements the clock, the floating-point duration conversions, the process-wide local time zone
 * and calendar arithmetic on days since 1970. The zone sits in one shared slot guarded by a mutex
 * and is filled lazily from systemZone(), so every local reading (utcOffset, localTime,
 * localInstant) follows whatever setLocalZone installed last. Calendar conversions count whole
 * days and use floor division, so instants before 1970 land on the right date.
 */
#include "base/time.hpp"

#include <atomic>
#include <cmath>
#include <mutex>

namespace kalmeo {

instant now() {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return instant::fromNanos(ns.count());
}

namespace {

duration saturatedNanos(double ns) {
    if (std::isnan(ns)) return duration(0);
    // 2^63 is exactly representable; every double below it converts without overflow.
    if (ns >= 9223372036854775808.0) return duration::max();
    if (ns < -9223372036854775808.0) return duration::min();
    return duration(static_cast<std::int64_t>(ns));
}

}  // namespace

duration fromSeconds(double s) { return saturatedNanos(s * 1e9); }
duration fromMinutes(double m) { return saturatedNanos(m * 60e9); }
double toSeconds(duration d) { return static_cast<double>(d.count()) / 1e9; }

namespace {

class fixedOffsetZone final : public timeZone {
public:
    explicit fixedOffsetZone(int offset) : offset_(offset) {}
    int offsetAt(instant) const override { return offset_; }

private:
    int offset_;
};

std::mutex zoneMutex;
// The slot is a function-local static so it exists before any use. It must be touched only while
// zoneMutex is held.
std::shared_ptr<const timeZone>& zoneSlot() {
    static std::shared_ptr<const timeZone> zone;
    return zone;
}

}  // namespace

std::shared_ptr<const timeZone> fixedZone(int offsetSeconds) {
    return std::make_shared<fixedOffsetZone>(offsetSeconds);
}

std::shared_ptr<const timeZone> localZone() {
    std::lock_guard lock(zoneMutex);
    auto& z = zoneSlot();
    if (!z) z = systemZone();
    // A copy of the pointer is returned, so a zone the caller holds stays alive even if
    // setLocalZone replaces it.
    return z;
}

void setLocalZone(std::shared_ptr<const timeZone> zone) {
    std::lock_guard lock(zoneMutex);
    zoneSlot() = zone ? std::move(zone) : systemZone();
}

std::int64_t daysFromCivil(int year, int month, int day) {
    // Years are counted from March, so January and February belong to the previous year and the
    // leap day falls at the end. Example: 1970-01-01 gives y 1969, era 4, yoe 369, doy 306, doe
    // 135080; 4 × 146097 + 135080 − 719468 = 0.
    std::int64_t y = year - (month <= 2 ? 1 : 0);
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t yoe = y - era * 400;
    std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    // Shifts day 0 back to 0000-03-01 and uses floor division by the 146097-day era, which is the
    // inverse of daysFromCivil.
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t doe = z - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t y = yoe + era * 400;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2 ? 1 : 0));
}

civilTime civilIn(instant t, int offsetSeconds) {
    std::int64_t s = t.unixSeconds() + offsetSeconds;
    // This is floor division. Example: s = −1 gives days −1 and rem 86399, which reads as 23:59:59
    // on 1969-12-31.
    std::int64_t days = s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
    std::int64_t rem = s - days * 86400;
    civilTime c;
    civilFromDays(days, c.year, c.month, c.day);
    c.hour = static_cast<int>(rem / 3600);
    c.minute = static_cast<int>(rem % 3600 / 60);
    c.second = static_cast<int>(rem % 60);
    c.yearDay = static_cast<int>(days - daysFromCivil(c.year, 1, 1) + 1);
    c.offsetSeconds = offsetSeconds;
    return c;
}

int utcOffset(instant t) { return localZone()->offsetAt(t); }

civilTime localTime(instant t) { return civilIn(t, utcOffset(t)); }

instant utcInstant(int year, int month, int day, int hour, int minute, int second) {
    std::int64_t s = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return instant::fromUnixSeconds(s);
}

instant localInstant(int year, int month, int day, int hour, int minute, int second) {
    instant guess = utcInstant(year, month, day, hour, minute, second);
    // Two passes settle the offset on either side of a zone change.
    instant t = guess - std::chrono::seconds(utcOffset(guess));
    return guess - std::chrono::seconds(utcOffset(t));
}

}  // namespace kalmeo
