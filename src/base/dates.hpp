#pragma once
// Local calendar days: as day numbers for arithmetic, as "2024-03-05" in files.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/time.hpp"

namespace kalmeo {

// The local calendar day of t, as days since 1970-01-01.
std::int64_t localDay(instant t);
// "2024-03-05" for a day number.
std::string dayText(std::int64_t days);
// The day number of such a text; nothing for anything else (a real date, four-digit year).
std::optional<std::int64_t> dayFromText(std::string_view text);

}  // namespace kalmeo
