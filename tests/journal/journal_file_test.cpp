/*
 * Tests the journal file format: journalText writes days oldest first with each figure in
 * dayFigureTable order, decodeJournal reads it back while dropping or bounding what makes no
 * sense, keepNewest trims to 400 days, addInto adds figures with bounds, and the date helpers
 * convert between text and day numbers.
 */
#include <gtest/gtest.h>

#include "base/dates.hpp"
#include "journal/journal_file.hpp"

namespace kalmeo {
namespace journal_file_test {

TEST(JournalFile, TextKeepsEveryFigureInTableOrderAndReadsBack) {
    Journal j;
    DayFigures d;
    std::int64_t v = 1;
    // Each figure gets its own value 1, 2, 3 through its pointer to member, so any swapped key
    // shows on reading back.
    for (const auto& f : dayFigureTable()) d.*f.field = v++;
    j.Days["2026-03-02"] = d;
    j.Days["2025-12-31"] = DayFigures{.Taken = 4};
    std::string text = journalText(j);
    EXPECT_TRUE(text.starts_with("{\n  \"jours\": {\n    \"2025-12-31\": {\n      \"pauses_terminees\": 4,\n"))
        << text;
    EXPECT_LT(text.find("2025-12-31"), text.find("2026-03-02")) << "oldest first";
    std::size_t at = text.find("2026-03-02");
    // Each key is searched for after the previous one, which proves table order.
    for (const auto& f : dayFigureTable()) {
        std::string quoted = std::string(f.key).insert(0, 1, '"') + '"';
        std::size_t next = text.find(quoted, at);
        ASSERT_NE(next, std::string::npos) << f.key;
        at = next;
    }
    Journal back;
    ASSERT_TRUE(decodeJournal(text, back));
    EXPECT_EQ(back.Days, j.Days);
}

// Only text that is not a JSON object fails; anything else decodes, keeping just the valid days
// and figures.
TEST(JournalFile, DecodingKeepsWhatMakesSenseAndBoundsTheRest) {
    struct row {
        const char* what;
        const char* text;
        bool decoded;
        std::map<std::string, DayFigures> days;
    } rows[] = {
        {"not JSON", "{\"jours\": {", false, {}},
        {"an array", "[1, 2]", false, {}},
        {"no days", "{}", true, {}},
        {"days of the wrong type", R"({"jours": [1]})", true, {}},
        {"keys that are no date", R"({"jours": {"hier": {"absences": 1}, "2026-02-30": {"absences": 1},
                                               "2026-3-02": {"absences": 1}, "2026-03-02": {"absences": 2}}})",
         true, {{"2026-03-02", DayFigures{.Absences = 2}}}},
        {"figures of the wrong type", R"({"jours": {"2026-03-02": {"reports": "3", "absences": null,
                                                                   "pauses_terminees": 2}}})",
         true, {{"2026-03-02", DayFigures{.Taken = 2}}}},
        {"a day of the wrong type", R"({"jours": {"2026-03-02": 4}})", true, {}},
        {"negative and huge figures", R"({"jours": {"2026-03-02": {"reports": -5, "minutes_actives": 1e300,
                                         "repos_secondes": 18446744073709551615, "pauses_passees": 2.7}}})",
         true, {{"2026-03-02", DayFigures{.Skipped = 2, .RestSeconds = 90'000, .ActiveMinutes = 1'500}}}},
    };
    for (const auto& r : rows) {
        Journal j;
        EXPECT_EQ(decodeJournal(r.text, j), r.decoded) << r.what;
        EXPECT_EQ(j.Days, r.days) << r.what;
    }
}

TEST(JournalFile, KeepsTheNewestDays) {
    Journal j;
    // Day numbers 20,000 to 20,409 make 410 days.
    for (int i = 0; i < 410; ++i) j.Days[dayText(20'000 + i)] = DayFigures{.Taken = i};
    keepNewest(j);
    ASSERT_EQ(j.Days.size(), 400u);
    // The 10 oldest go, so the range becomes 20,010 to 20,409.
    EXPECT_EQ(j.Days.begin()->first, dayText(20'010));
    EXPECT_EQ(j.Days.rbegin()->first, dayText(20'409));
}

// Counts add up, the longest stretch takes the larger value, and totals are bounded.
TEST(DayFigures, AddingCountsAndKeepsTheLongerStretch) {
    DayFigures day{.Taken = 2, .RestSeconds = 600, .ActiveMinutes = 1'400, .LongestStretchMinutes = 50};
    addInto(day, DayFigures{.Taken = 1, .Postponed = 1, .RestSeconds = 30, .ActiveMinutes = 200,
                            .LongestStretchMinutes = 35});
    // 1,400 plus 200 active minutes is 1,600, capped at 1,500.
    EXPECT_EQ(day, (DayFigures{.Taken = 3, .Postponed = 1, .RestSeconds = 630, .ActiveMinutes = 1'500,
                               .LongestStretchMinutes = 50}))
        << "a day holds at most 25 hours of use";
    addInto(day, DayFigures{.LongestStretchMinutes = 70, .Answers = -3});
    EXPECT_EQ(day.LongestStretchMinutes, 70);
    // Adding -3 to zero answers stays at zero.
    EXPECT_EQ(day.Answers, 0);
}

TEST(Dates, TextAndDayNumbers) {
    EXPECT_EQ(dayText(0), "1970-01-01");
    EXPECT_EQ(dayFromText("2024-02-29"), daysFromCivil(2024, 2, 29));
    // 2023 is not a leap year, months run 1 to 12, and the year must have four digits, the day
    // two, and the separators be hyphens.
    for (const char* bad : {"2023-02-29", "2024-13-01", "2024-00-10", "24-02-01", "2024/02/01", "2024-02-1x", ""})
        EXPECT_FALSE(dayFromText(bad)) << bad;
    EXPECT_EQ(dayText(*dayFromText("2026-10-25") + 1), "2026-10-26");
}

}  // namespace journal_file_test
}  // namespace kalmeo
