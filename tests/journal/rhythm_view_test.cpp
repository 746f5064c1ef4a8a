/*
 * Checks how a journal's per-day figures become the rhythm view: whether a day counts as good, the
 * window of recent days listed oldest first with zeros where the journal has no entry, and the
 * runs of consecutive good days. The fixture sets the local zone one hour ahead of UTC and a clock
 * just past local midnight, so the local day differs from the UTC one. Each test fills the journal
 * through day(), keyed by offset from that local today, and reads the JSON that rhythmView builds
 * for 7 or 30 days.
 */
#include <gtest/gtest.h>

#include "base/dates.hpp"
#include "journal/rhythm_view.hpp"
#include "test_support.hpp"

namespace kalmeo {
namespace rhythm_view_test {

// The rows pin the rule: at least one break taken, and at least one per started 120 minutes of
// use. So 190 minutes needs 2, which makes 1 taken fail and 2 pass, and 121 minutes with 1 taken
// fails. Skipped, postponed and absences do not help.
TEST(RhythmView, AGoodDayHasABreakTakenForEveryTwoHoursOfUse) {
    struct row {
        DayFigures day;
        bool good;
    } rows[] = {
        {{}, false},
        {{.ActiveMinutes = 30}, false},
        {{.Absences = 3, .ActiveMinutes = 30}, false},
        {{.Taken = 1}, true},
        {{.Taken = 1, .ActiveMinutes = 120}, true},
        {{.Taken = 1, .ActiveMinutes = 121}, false},
        {{.Taken = 1, .Skipped = 4, .Postponed = 3, .ActiveMinutes = 190}, false},
        {{.Taken = 2, .ActiveMinutes = 190}, true},
        {{.Taken = 4, .ActiveMinutes = 480}, true},
    };
    for (const auto& r : rows)
        EXPECT_EQ(goodDay(r.day), r.good) << r.day.Taken << " taken, " << r.day.ActiveMinutes << " min";
}

class RhythmViewTest : public ::testing::Test {
protected:
    // Keeps the local zone one hour ahead of UTC while the fixture lives, as the date checks below
    // expect.
    testing::zoneOverride zone{3600};
    // 00:30 local time on 12 March 2026.
    instant now = utcInstant(2026, 3, 11, 23, 30);
    std::int64_t today = *dayFromText("2026-03-12");
    Journal j;

    // Writes the figures under the local date that lies fromToday days from today, replacing any
    // earlier entry for that date.
    void day(std::int64_t fromToday, DayFigures d) { j.Days[dayText(today + fromToday)] = d; }
};

TEST_F(RhythmViewTest, TheLastDaysOldestFirstWithZerosForTheMissingOnes) {
    day(0, {.Taken = 2, .Skipped = 1, .RestSeconds = 629, .ActiveMinutes = 190, .LongestStretchMinutes = 85});
    day(-3, {.Postponed = 4, .RestSeconds = 90});
    day(-7, {.Taken = 9});  // one day too old for the week
    day(1, {.Taken = 5});   // ahead of the clock
    for (int days : {7, 30}) {
        ojson v = rhythmView(j, now, days);
        ASSERT_EQ(v["jours"].size(), static_cast<std::size_t>(days));
        EXPECT_EQ(v["jours"].front()["date"], dayText(today - days + 1));
        EXPECT_EQ(v["jours"].back()["date"], "2026-03-12") << "the local day, an hour ahead of UTC";
        EXPECT_EQ(v["aujourdhui"], v["jours"].back());
        // The window ends today, so index days − 4 is three days back, 9 March. Its 90 rest
        // seconds round to 2 minutes, and today's 629 seconds (10.48 min) round to 10.
        const ojson& before = v["jours"][days - 4];
        EXPECT_EQ(before["date"], "2026-03-09");
        EXPECT_EQ(before["reports"], 4);
        EXPECT_EQ(before["minutes_repos"], 2) << "rounded to the nearest minute";
        // Yesterday has no entry, so it shows zeros and is not a good day.
        EXPECT_EQ(v["jours"][days - 2]["pauses_terminees"], 0);
        EXPECT_EQ(v["jours"][days - 2]["bonne_journee"], false);
        // The day seven back falls inside the 30-day window only, and the day after today is never
        // listed.
        std::size_t weekOld = 0;
        for (const auto& d : v["jours"]) weekOld += d["pauses_terminees"] == 9;
        EXPECT_EQ(weekOld, days == 30 ? 1u : 0u);
    }
    // The view's day objects keep their keys in a fixed order, checked here on today's entry.
    ojson t = rhythmView(j, now, 7)["aujourdhui"];
    std::vector<std::string> keys;
    for (auto it = t.begin(); it != t.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"date", "pauses_terminees", "pauses_passees", "sorties_urgence",
                                              "reports", "absences", "pauses_en_reunion", "minutes_repos",
                                              "minutes_actives", "plus_longue_periode_minutes", "reponses_quiz",
                                              "bonnes_reponses_quiz", "bonne_journee"}));
    EXPECT_EQ(t["minutes_repos"], 10);
    EXPECT_EQ(t["minutes_actives"], 190);
    EXPECT_EQ(t["plus_longue_periode_minutes"], 85);
    EXPECT_EQ(t["bonne_journee"], true);
}

TEST_F(RhythmViewTest, RunsOfGoodDays) {
    const DayFigures good{.Taken = 3, .ActiveMinutes = 300};
    const DayFigures poor{.Taken = 1, .ActiveMinutes = 300};
    struct row {
        const char* what;
        std::vector<std::pair<int, DayFigures>> days;  // by day from today
        int current, best;
    } rows[] = {
        {"none", {}, 0, 0},
        {"today only", {{0, good}}, 1, 1},
        {"today not good yet: the run up to yesterday holds", {{-2, good}, {-1, good}, {0, poor}}, 2, 2},
        {"yesterday not good", {{-3, good}, {-2, good}, {-1, poor}, {0, poor}}, 0, 2},
        {"a missing day ends a run", {{-10, good}, {-9, good}, {-8, good}, {-6, good}, {-1, good}, {0, good}}, 2, 3},
        {"days ahead of the clock count nowhere", {{0, good}, {1, good}, {2, good}}, 1, 1},
    };
    for (const auto& r : rows) {
        // The fixture's journal is shared by all rows, so it is emptied before each row.
        j = Journal{};
        for (const auto& [at, figures] : r.days) day(at, figures);
        // Current is the run ending today when today is good, else the run ending yesterday. In
        // the missing-day row the runs are 3, 1 and 2 days long, giving current 2 and best 3.
        goodDayRuns runs = goodDayRunsAt(j, now);
        EXPECT_EQ(runs.current, r.current) << r.what;
        EXPECT_EQ(runs.best, r.best) << r.what;
        // The same two counts must appear under "serie" in the view.
        ojson series = rhythmView(j, now, 7)["serie"];
        EXPECT_EQ(series["actuelle"], r.current) << r.what;
        EXPECT_EQ(series["meilleure"], r.best) << r.what;
    }
}

}  // namespace rhythm_view_test
}  // namespace kalmeo
