/*
 * Parses, cleans and queries weekly working hours that are stored as "HH:MM-HH:MM" text per day.
 * Each range becomes a span of minutes from midnight, and an end that passes midnight is stored
 * above 1440. normalizedDay parses, merges and reprints one day's list. viewHours lays the ranges
 * around today on one minute axis to tell whether now falls inside a stretch, and either when that
 * stretch ends or when hours resume. resumeText and frenchClock turn that into French text.
 */
#include "scheduling/work_hours.hpp"

#include <algorithm>
#include <cstdio>

namespace kalmeo {

namespace {

constexpr int minutesPerDay = 24 * 60;

constexpr std::array<const char*, 7> dayNames{"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"};

// Only spaces and tabs are removed.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// "8:00" or "08:00" as minutes of the day; 24:00 is allowed, as an end only.
std::optional<int> parseClock(std::string_view s) {
    s = trimmed(s);
    // The colon must sit third from the end, which allows one or two hour digits. For example,
    // "8:00" gives 480, "24:00" gives 1440, and "7:5" or "123:00" are rejected.
    if (s.size() < 4 || s.size() > 5 || s[s.size() - 3] != ':') return std::nullopt;
    std::string_view h = s.substr(0, s.size() - 3), m = s.substr(s.size() - 2);
    if (!std::all_of(h.begin(), h.end(), digit) || !std::all_of(m.begin(), m.end(), digit)) return std::nullopt;
    int hour = h.size() == 1 ? h[0] - '0' : (h[0] - '0') * 10 + (h[1] - '0');
    int minute = (m[0] - '0') * 10 + (m[1] - '0');
    if (minute > 59 || hour > 24 || (hour == 24 && minute != 0)) return std::nullopt;
    return hour * 60 + minute;
}

// Used for ends up to 1440, which print as "24:00".
std::string clockText(int minutes) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes / 60, minutes % 60);
    return buf;
}

// Sorted by start; ranges that overlap or touch become one, unless together they
// would last a whole day or more from a start other than midnight (a range
// cannot say that).
std::vector<minuteRange> merged(std::vector<minuteRange> ranges) {
    std::sort(ranges.begin(), ranges.end(), [](auto a, auto b) { return a.from < b.from; });
    std::vector<minuteRange> out;
    for (minuteRange r : ranges) {
        if (!out.empty() && r.from <= out.back().to) {
            minuteRange& last = out.back();
            int to = std::max(last.to, r.to);
            // For example, 08:00-12:00 and 11:00-14:00 become 08:00-14:00. Ranges of 120..1380 and
            // 1320..1800 would span 1680 minutes, so they stay separate.
            if (to - last.from < minutesPerDay || (last.from == 0 && to == minutesPerDay)) {
                last.to = to;
                continue;
            }
        }
        out.push_back(r);
    }
    return out;
}

// Adding 7 keeps days before 1970 positive: day -1 gives ((-1) + 7 + 3) % 7 = 2, a Wednesday.
int weekdayOf(std::int64_t daysSince1970) {
    // 1 January 1970 was a Thursday (3, counting from Monday).
    return static_cast<int>(((daysSince1970 % 7) + 7 + 3) % 7);
}

}  // namespace

weekHours defaultWeekHours() {
    weekHours w;
    // The first five days (Monday to Friday, in dayNames order) get two ranges each; the weekend
    // has none.
    for (int d = 0; d < 5; ++d) w[d] = {"08:00-12:00", "13:30-18:00"};
    return w;
}

// For example, "22:00-06:00" gives 1320..1800 and "00:00-24:00" gives 0..1440. An empty range and
// a start at 24:00 are rejected.
std::optional<minuteRange> parseRange(std::string_view text) {
    auto dash = text.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    auto from = parseClock(text.substr(0, dash));
    auto to = parseClock(text.substr(dash + 1));
    if (!from || !to || *from == minutesPerDay || *from == *to) return std::nullopt;
    if (*to < *from) *to += minutesPerDay;
    return minuteRange{*from, *to};
}

std::string rangeText(minuteRange r) {
    // An end past midnight is printed modulo the day, so 1800 gives "06:00", while 1440 stays
    // "24:00".
    int to = r.to > minutesPerDay ? r.to - minutesPerDay : r.to;
    return clockText(r.from) + "-" + clockText(to);
}

std::vector<std::string> normalizedDay(const std::vector<std::string>& ranges) {
    std::vector<minuteRange> parsed;
    for (const auto& text : ranges)
        if (auto r = parseRange(text)) parsed.push_back(*r);
    std::vector<std::string> out;
    for (minuteRange r : merged(std::move(parsed))) {
        // Unparsable entries have already been dropped; after merging, only the earliest
        // maxRangesPerDay ranges are kept.
        if (out.size() == maxRangesPerDay) break;
        out.push_back(rangeText(r));
    }
    return out;
}

hoursView viewHours(const weekHours& week, instant now) {
    civilTime c = localTime(now);
    std::int64_t today = daysFromCivil(c.year, c.month, c.day);
    int weekday = weekdayOf(today);
    int minute = c.hour * 60 + c.minute;

    // From yesterday (its night ranges reach into today) to the same day next
    // week, in minutes from today's midnight.
    std::vector<minuteRange> ranges;
    // Nine days run from yesterday to the same weekday next week, and each range is shifted by d
    // days; for example, Tuesday 08:00 with d = 1 becomes 1920.
    for (int d = -1; d <= 7; ++d)
        for (const auto& text : week[(weekday + d + 7) % 7])
            if (auto r = parseRange(text)) ranges.push_back({r->from + d * minutesPerDay, r->to + d * minutesPerDay});
    std::sort(ranges.begin(), ranges.end(), [](auto a, auto b) { return a.from < b.from; });
    std::vector<minuteRange> stretches;
    // Unlike merged(), there is no whole-day limit here, so ranges of consecutive days that touch
    // form one stretch.
    for (minuteRange r : ranges) {
        if (!stretches.empty() && r.from <= stretches.back().to) {
            stretches.back().to = std::max(stretches.back().to, r.to);
        } else {
            stretches.push_back(r);
        }
    }

    hoursView v;
    for (minuteRange s : stretches) {
        if (s.from <= minute && minute < s.to) {
            v.inside = true;
            // The day offset and minute of the end give the instant. An end of 1800 means tomorrow
            // 06:00, and an end of 1440 means tomorrow 00:00.
            std::int64_t days = s.to / minutesPerDay;
            int y = 0, mo = 0, d = 0;
            civilFromDays(today + days, y, mo, d);
            v.stretchEndMinute = s.to % minutesPerDay;
            v.stretchEnd = localInstant(y, mo, d, v.stretchEndMinute / 60, v.stretchEndMinute % 60);
            return v;
        }
        // Stretches are sorted by start, so the first one starting after now is the next
        // resumption. Stretches that have already ended are passed over.
        if (s.from > minute) {
            v.resumeDays = s.from / minutesPerDay;
            v.resumeWeekday = (weekday + *v.resumeDays) % 7;
            v.resumeMinute = s.from % minutesPerDay;
            return v;
        }
    }
    // No stretch at all leaves every field empty, which resumeText reports as no hours chosen.
    return v;
}

std::string frenchClock(int minuteOfDay) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d h %02d", minuteOfDay / 60, minuteOfDay % 60);
    return buf;
}

// resumeDays is 0 for today, 1 for tomorrow, and 7 when the next hours fall on this same weekday
// next week.
std::string resumeText(const hoursView& v) {
    if (!v.resumeDays) return "aucune plage horaire choisie";
    std::string at = "à " + frenchClock(v.resumeMinute);
    switch (*v.resumeDays) {
        case 0: return "reprise " + at;
        case 1: return "reprise demain " + at;
        case 7: return std::string("reprise ") + dayNames[v.resumeWeekday] + " prochain " + at;
        default: return std::string("reprise ") + dayNames[v.resumeWeekday] + " " + at;
    }
}

}  // namespace kalmeo
