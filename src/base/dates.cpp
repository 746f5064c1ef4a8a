/*
 * Converts between instants, local day numbers and the fixed "YYYY-MM-DD" text, using the calendar
 * helpers for the arithmetic; parsing checks its result by writing the day back as text.
 */
#include "base/dates.hpp"

#include <cstdio>

namespace kalmeo {

std::int64_t localDay(instant t) {
    civilTime c = localTime(t);
    return daysFromCivil(c.year, c.month, c.day);
}

std::string dayText(std::int64_t days) {
    int y = 0, m = 0, d = 0;
    civilFromDays(days, y, m, d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

std::optional<std::int64_t> dayFromText(std::string_view text) {
    // Only the exact ten-character shape with both dashes in place goes on; signs, spaces and
    // short fields are refused here or by the digit check below.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    int parts[3] = {0, 0, 0};
    std::size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
    for (int i = 0; i < 3; ++i) {
        for (std::size_t k = 0; k < lengths[i]; ++k) {
            char c = text[starts[i] + k];
            if (c < '0' || c > '9') return std::nullopt;
            parts[i] = parts[i] * 10 + (c - '0');
        }
    }
    std::int64_t days = daysFromCivil(parts[0], parts[1], parts[2]);
    // 2024-02-30 is no day: it would read back as another one.
    if (dayText(days) != text) return std::nullopt;
    return days;
}

}  // namespace kalmeo
