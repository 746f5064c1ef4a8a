#pragma once
// Wall-clock instants as nanoseconds since 1970 (UTC), with zero meaning "not set",
// and local calendar time in a replaceable time zone so tests can pick one.
#include <chrono>
#include <cstdint>
#include <memory>

namespace kalmeo {

using duration = std::chrono::nanoseconds;
using namespace std::chrono_literals;

class instant {
public:
    constexpr instant() = default;
    static constexpr instant fromNanos(std::int64_t ns) { return instant(ns); }
    static constexpr instant fromUnixSeconds(std::int64_t s) { return instant(s * 1'000'000'000); }
    constexpr std::int64_t nanos() const { return ns_; }
    constexpr bool isSet() const { return ns_ != 0; }
    constexpr std::int64_t unixSeconds() const {
        return ns_ >= 0 ? ns_ / 1'000'000'000 : -((-ns_ + 999'999'999) / 1'000'000'000);
    }

    // Arithmetic saturates at the ends of the range instead of wrapping around.
    friend constexpr instant operator+(instant t, duration d) { return instant(saturatedAdd(t.ns_, d.count())); }
    friend constexpr instant operator-(instant t, duration d) { return instant(saturatedSub(t.ns_, d.count())); }
    friend constexpr duration operator-(instant a, instant b) { return duration(saturatedSub(a.ns_, b.ns_)); }
    instant& operator+=(duration d) { return *this = *this + d; }
    friend constexpr auto operator<=>(instant, instant) = default;

private:
    constexpr explicit instant(std::int64_t ns) : ns_(ns) {}
    static constexpr std::int64_t saturatedAdd(std::int64_t a, std::int64_t b) {
        std::int64_t out = 0;
        if (__builtin_add_overflow(a, b, &out)) return b > 0 ? INT64_MAX : INT64_MIN;
        return out;
    }
    static constexpr std::int64_t saturatedSub(std::int64_t a, std::int64_t b) {
        std::int64_t out = 0;
        if (__builtin_sub_overflow(a, b, &out)) return b < 0 ? INT64_MAX : INT64_MIN;
        return out;
    }
    std::int64_t ns_ = 0;
};

// The current wall-clock time; a change of the system clock moves it.
instant now();

// Durations from floating-point counts, truncated to whole nanoseconds; counts
// beyond the range (about 292 years) give the longest duration of their sign, and
// a count that is not a number gives 0.
duration fromSeconds(double s);
duration fromMinutes(double m);
double toSeconds(duration d);

class timeZone {
public:
    virtual ~timeZone() = default;
    // Offset from UTC in seconds at the given instant.
    virtual int offsetAt(instant t) const = 0;
};

std::shared_ptr<const timeZone> systemZone();
std::shared_ptr<const timeZone> fixedZone(int offsetSeconds);

// The zone that local dates and hours are computed in; the system's unless replaced.
std::shared_ptr<const timeZone> localZone();
void setLocalZone(std::shared_ptr<const timeZone> zone);  // nullptr restores the system zone

struct civilTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    int yearDay = 1;  // 1 for 1 January
    int offsetSeconds = 0;
};

civilTime civilIn(instant t, int offsetSeconds);
civilTime localTime(instant t);
int utcOffset(instant t);

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t daysFromCivil(int year, int month, int day);
void civilFromDays(std::int64_t days, int& year, int& month, int& day);

// The instant of a UTC calendar time (handy for tests and for sunrise bases).
instant utcInstant(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// The instant at which local time in the local zone reads the given calendar time.
instant localInstant(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

}  // namespace kalmeo
