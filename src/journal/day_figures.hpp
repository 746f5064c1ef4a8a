#pragma once
// What one local calendar day of the user's rhythm holds, and how two records of
// the same day add up.
#include <array>
#include <cstdint>
#include <string_view>

namespace kalmeo {

struct DayFigures {
    std::int64_t Taken = 0;           // breaks taken to the end (or won by the quiz challenge)
    std::int64_t Skipped = 0;         // left by holding Escape
    std::int64_t EmergencyExits = 0;  // left by the long Escape hold while skipping is off
    std::int64_t Postponed = 0;       // by R, the menu or the warning balloon
    std::int64_t Absences = 0;        // an absence as long as a break, counted as one
    std::int64_t MeetingHolds = 0;    // due breaks held back by a meeting
    std::int64_t RestSeconds = 0;     // on the break screen, plus counted absences
    std::int64_t ActiveMinutes = 0;   // minutes in which keyboard or mouse was touched
    std::int64_t LongestStretchMinutes = 0;  // of active use without a break
    std::int64_t Answers = 0;         // quiz answers during breaks
    std::int64_t RightAnswers = 0;

    bool operator==(const DayFigures&) const = default;
};

// One figure as the file names it, with the most a day can hold: a hand-edited
// file or two writers counting the same minute never give an impossible day.
struct dayFigure {
    std::string_view key;
    std::int64_t DayFigures::*field;
    std::int64_t most;
    bool largest;  // merged by keeping the larger value instead of adding
};

// In the order of the file.
const std::array<dayFigure, 11>& dayFigureTable();

// Adds change into day, figure by figure, within each figure's bounds.
void addInto(DayFigures& day, const DayFigures& change);

// Brings every figure into [0, its bound].
void bound(DayFigures& day);

}  // namespace kalmeo
