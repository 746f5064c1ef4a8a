/*
 * Keeps each day figure's file key, member, upper bound and merge rule in one table. bound,
 * addInto and the journal's reading and writing all walk it in the same order.
 */
#include "journal/day_figures.hpp"

#include <algorithm>

namespace kalmeo {

namespace {
// A day lasts at most 25 hours (the day the clocks go back).
constexpr std::int64_t dayMinutes = 25 * 60;
constexpr std::int64_t dayCount = 100'000;
}  // namespace

const std::array<dayFigure, 11>& dayFigureTable() {
    static const std::array<dayFigure, 11> table{{
        {"pauses_terminees", &DayFigures::Taken, dayCount, false},
        {"pauses_passees", &DayFigures::Skipped, dayCount, false},
        {"sorties_urgence", &DayFigures::EmergencyExits, dayCount, false},
        {"reports", &DayFigures::Postponed, dayCount, false},
        {"absences", &DayFigures::Absences, dayCount, false},
        {"pauses_en_reunion", &DayFigures::MeetingHolds, dayCount, false},
        {"repos_secondes", &DayFigures::RestSeconds, dayMinutes * 60, false},
        {"minutes_actives", &DayFigures::ActiveMinutes, dayMinutes, false},
        {"plus_longue_periode_minutes", &DayFigures::LongestStretchMinutes, dayMinutes, true},
        {"reponses_quiz", &DayFigures::Answers, dayCount, false},
        {"bonnes_reponses_quiz", &DayFigures::RightAnswers, dayCount, false},
    }};
    return table;
}

void bound(DayFigures& day) {
    // Each figure is reached through its member pointer; negatives become 0 and values above the
    // bound become the bound.
    for (const auto& f : dayFigureTable()) day.*f.field = std::clamp<std::int64_t>(day.*f.field, 0, f.most);
}

void addInto(DayFigures& day, const DayFigures& change) {
    bound(day);
    DayFigures c = change;
    bound(c);
    // Both sides are bounded far below the 64-bit limit: the sum cannot wrap.
    for (const auto& f : dayFigureTable()) {
        // Summed figures saturate at their bound: 1450 + 100 active minutes gives min(1550, 1500)
        // = 1500. The longest stretch keeps the larger side instead, so 40 and 70 give 70.
        std::int64_t merged = f.largest ? std::max(day.*f.field, c.*f.field) : day.*f.field + c.*f.field;
        day.*f.field = std::min(merged, f.most);
    }
}

}  // namespace kalmeo
