#pragma once
// The hours in which breaks may come: for each day of the week, ranges such as
// "08:00-12:00"; a range whose end is before its start runs past midnight.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/time.hpp"

namespace kalmeo {

// The days as "config.json" names them, Monday first.
inline constexpr std::array<std::string_view, 7> weekDayKeys{"lun", "mar", "mer", "jeu", "ven", "sam", "dim"};

// For each day, Monday first, its ranges as written ("HH:MM-HH:MM").
using weekHours = std::array<std::vector<std::string>, 7>;

// Minutes from the local midnight of a day; `to` is past 1440 for a range that
// runs into the next day.
struct minuteRange {
    int from = 0, to = 0;
    bool operator==(const minuteRange&) const = default;
};

inline constexpr std::size_t maxRangesPerDay = 6;

// Monday to Friday 08:00-12:00 and 13:30-18:00, the weekend free.
weekHours defaultWeekHours();

// "8:00-12:00", " 22:00 - 06:00 " or "13:30-24:00"; nothing for a range that
// does not read as two times of day, or that starts where it ends.
std::optional<minuteRange> parseRange(std::string_view text);
std::string rangeText(minuteRange r);

// The day's readable ranges, in order of their start, overlapping or touching
// ones merged, at most maxRangesPerDay.
std::vector<std::string> normalizedDay(const std::vector<std::string>& ranges);

// Where an instant stands against the hours, in the local time zone.
struct hoursView {
    bool inside = false;
    // Inside: when the stretch of hours around now ends (ranges that touch,
    // across midnight too, make one stretch), and its local time of day in minutes.
    instant stretchEnd;
    int stretchEndMinute = 0;
    // Outside: the next start, as days after today (0 today, 1 tomorrow…), its
    // day of the week (0 Monday) and its local time of day in minutes; no days
    // when the week has no range.
    std::optional<int> resumeDays;
    int resumeWeekday = 0;
    int resumeMinute = 0;
};

hoursView viewHours(const weekHours& week, instant now);

// "8 h 00", "13 h 30".
std::string frenchClock(int minuteOfDay);
// "reprise lundi à 8 h 00", "reprise demain à 8 h 00", "reprise à 13 h 30".
std::string resumeText(const hoursView& v);

}  // namespace kalmeo
