#pragma once
// "rythme.json": the user's days, by local calendar date, oldest first.
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "journal/day_figures.hpp"

namespace kalmeo {

inline constexpr std::size_t journalDays = 400;  // the newest days kept

struct Journal {
    std::map<std::string, DayFigures> Days;  // "2026-03-02" to its figures; text order is date order
};

std::filesystem::path journalPath(const std::filesystem::path& dataDir);

// Two-space indented JSON: {"jours": {"<date>": {<figures in table order>}}}.
std::string journalText(const Journal& j);
// Decodes over an empty journal: false when the text is no JSON object. Days whose
// key is not a date, and figures that are not numbers, are left out; figures are
// brought within their bounds.
bool decodeJournal(std::string_view text, Journal& out);

// Drops the oldest days beyond the newest `days`.
void keepNewest(Journal& j, std::size_t days = journalDays);

}  // namespace kalmeo
