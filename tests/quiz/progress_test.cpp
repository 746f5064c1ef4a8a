/*
 * Checks the learner's progress record: the level curve, the fixed badge table, how recordAnswer
 * and recordChallenge change points, counts, streaks and badges, and how the record is read from
 * and written to its JSON file. Most tests either build a Progress in memory or load one from a
 * scratch directory. They then record answers at chosen instants and inspect the fields, the
 * returned gains and the saved text. Zone overrides fix the local offset, because streaks and
 * badge dates follow local calendar days. The damaged-file tests check two things: loading never
 * writes, and the first save after a partial read keeps the old bytes beside the file.
 */
#include <gtest/gtest.h>

#include "base/files.hpp"
#include "quiz/badges.hpp"
#include "quiz/progress.hpp"
#include "test_support.hpp"

namespace kalmeo {
namespace progress_test {

// Flattens the badges of a gains value into their IDs, in the order recorded, so unlock order can
// be compared with a plain vector.
std::vector<std::string> ids(const gains& g) {
    std::vector<std::string> out;
    for (const badge* b : g.badges) out.emplace_back(b->ID);
    return out;
}

// Keeps only the bytes of the read, so expectations compare the exact saved text.
std::string fileText(const std::filesystem::path& p) { return readFile(p).bytes; }

// Rows sit on level boundaries: 49 is still level 1 and 50 opens level 2, 2249 is level 9 and 2250
// level 10. A negative total such as -40 still reports level 1.
TEST(Progress, LevelTable) {
    struct row {
        std::int64_t xp;
        int level;
    };
    for (row r : {row{-40, 1}, row{0, 1}, row{49, 1}, row{50, 2}, row{149, 2}, row{150, 3}, row{299, 3},
                  row{300, 4}, row{500, 5}, row{2249, 9}, row{2250, 10}, row{2750, 11}}) {
        EXPECT_EQ(levelFor(r.xp), r.level) << r.xp;
        // Bounds are checked only for non-negative totals, because -40 lies below level 1's start
        // of 0.
        if (r.xp >= 0) {
            EXPECT_LE(levelStart(r.level), r.xp);
            EXPECT_GT(levelNext(r.level), r.xp);
        }
    }
    // Level 10 spans 2250 up to 2750, a width of 500 points.
    EXPECT_EQ(levelStart(10), 2250);
    EXPECT_EQ(levelNext(10), 2750);
}

// Pins the count and order of the 23 badges; the unlock tests below expect badges reported in this
// table order.
TEST(Progress, BadgeTableOrder) {
    const char* expected[] = {"premiere",   "dix",        "cinquante",  "cent",         "cinq-cents",   "code-10",
                              "code-50",    "afrique-10", "afrique-30", "pays-10",      "pays-30",      "culture-25",
                              "info-25",    "sante-15",   "difficile-10", "difficile-50", "serie-3",    "serie-7",
                              "serie-30",   "defi-1",     "defi-10",    "niveau-5",     "niveau-10"};
    ASSERT_EQ(badges().size(), 23u);
    for (std::size_t i = 0; i < 23; ++i) EXPECT_EQ(badges()[i].ID, expected[i]);
    // Index 19 is defi-1 and index 15 is difficile-50; these pin user-facing French strings.
    EXPECT_EQ(badges()[19].Hint, "Gagner un défi « passer la pause »");
    EXPECT_EQ(badges()[15].Name, "Cerveau d'acier");
}

// A fresh Progress shows level 1 with bounds 0 to 50, no streak, and every badge unearned, with an
// empty date.
TEST(Progress, NewLearnerView) {
    testing::zoneOverride zone(0);
    Progress p;
    progressView v = p.view(utcInstant(2026, 1, 10, 12));
    EXPECT_EQ(v.Level, 1);
    EXPECT_EQ(v.LevelStart, 0);
    EXPECT_EQ(v.LevelNext, 50);
    EXPECT_EQ(v.Streak, 0);
    ASSERT_EQ(v.Badges.size(), 23u);
    for (const auto& b : v.Badges) EXPECT_EQ(b.Earned, "");
    // The compact JSON of a view lists its keys in this fixed order; only the prefix up to the
    // first badge's id is compared.
    ojson j = v;
    const std::string head =
        R"({"niveau":1,"xp":0,"debut_niveau":0,"niveau_suivant":50,"serie":0,"meilleure_serie":0,"bonnes":0,)"
        R"("reponses":0,"defis":0,"badges":[{"id":"premiere",)";
    EXPECT_EQ(jsonText(j, jsonStyle{0, false}).substr(0, head.size()), head);
    // Each badge entry carries id, nom, indice and obtenu; obtenu stays empty until the badge is
    // earned.
    EXPECT_EQ(j["badges"][0], (ojson{{"id", "premiere"}, {"nom", "Premier pas"}, {"indice", "Une première bonne réponse"},
                                     {"obtenu", ""}}));
}

// At one hour east of UTC, local 23:30 on 5 March still dates LastDay and the badge as 5 March. A
// plain right answer is worth 10 points.
TEST(Progress, FirstRightAnswer) {
    testing::zoneOverride zone(3600);
    testing::scratchDir dir;
    Progress p = loadProgress(progressPath(dir.path()));
    instant t = localInstant(2026, 3, 5, 23, 30);
    gains g = p.recordAnswer("culture", true, false, t);
    EXPECT_EQ(p.XP, 10);
    EXPECT_EQ(p.Correct, 1);
    EXPECT_EQ(p.Answered, 1);
    EXPECT_EQ(p.Streak, 1);
    EXPECT_EQ(p.BestStreak, 1);
    EXPECT_EQ(p.LastDay, "2026-03-05");
    EXPECT_EQ(p.ByTheme.at("culture"), 1);
    EXPECT_EQ(p.Badges.at("premiere"), "2026-03-05");
    EXPECT_EQ(ids(g), std::vector<std::string>{"premiere"});
    // level is 0 when no boundary was crossed, because 10 points stay inside level 1.
    EXPECT_EQ(g.level, 0);
    EXPECT_EQ(g.text(), "Badge débloqué : Premier pas");
    // A Progress loaded from a path saves itself on each answer. The file uses two-space
    // indentation and this key order, and has no trailing newline.
    EXPECT_EQ(fileText(progressPath(dir.path())),
              "{\n"
              "  \"xp\": 10,\n"
              "  \"reponses\": 1,\n"
              "  \"bonnes\": 1,\n"
              "  \"bonnes_par_theme\": {\n"
              "    \"culture\": 1\n"
              "  },\n"
              "  \"bonnes_difficiles\": 0,\n"
              "  \"serie\": 1,\n"
              "  \"meilleure_serie\": 1,\n"
              "  \"dernier_jour\": \"2026-03-05\",\n"
              "  \"defis_gagnes\": 0,\n"
              "  \"badges\": {\n"
              "    \"premiere\": \"2026-03-05\"\n"
              "  }\n"
              "}");
}

// Points per answer are +10 for a plain right one, +20 for a hard right one and +2 for any wrong
// one. level is set only when a boundary is crossed: 48+2=50 reaches level 2, while 150+10=160
// stays in level 3 and gives 0.
TEST(Progress, PointsAndLevelRises) {
    struct row {
        const char* name;
        std::int64_t xpBefore;
        bool right, hard;
        std::int64_t xpAfter;
        int level;
    };
    const row rows[] = {
        {"hard right from 40", 40, true, true, 60, 2},
        {"plain right from 40", 40, true, false, 50, 2},
        {"wrong from 48", 48, false, false, 50, 2},
        {"wrong from 40", 40, false, true, 42, 0},
        {"plain right from 150", 150, true, false, 160, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        Progress p;
        p.XP = r.xpBefore;
        p.Badges["premiere"] = "2026-01-01";  // keeps the celebration to the level
        gains g = p.recordAnswer("sante", r.right, r.hard, utcInstant(2026, 2, 1, 12));
        EXPECT_EQ(p.XP, r.xpAfter);
        EXPECT_EQ(g.level, r.level);
        EXPECT_EQ(p.HardCorrect, r.right && r.hard ? 1 : 0);
        // A level reached with no new badge yields the short level line.
        if (r.level) {
            EXPECT_EQ(g.text(), "Niveau " + std::to_string(r.level) + " atteint !");
        }
    }
}

// A wrong answer adds to Answered only. Correct, the theme count, LastDay and Streak stay as they
// were, even when the answer comes on a later day.
TEST(Progress, WrongAnswersCountButNeverTouchTheStreak) {
    testing::zoneOverride zone(0);
    Progress p;
    p.recordAnswer("code", true, false, utcInstant(2026, 4, 1, 9));
    gains g = p.recordAnswer("code", false, false, utcInstant(2026, 4, 2, 9));
    EXPECT_EQ(p.Answered, 2);
    EXPECT_EQ(p.Correct, 1);
    EXPECT_EQ(p.ByTheme.at("code"), 1);
    EXPECT_EQ(p.LastDay, "2026-04-01");
    EXPECT_EQ(p.Streak, 1);
    EXPECT_TRUE(g.badges.empty());
}

TEST(Progress, StreakFollowsLocalCalendarDays) {
    // One hour east of UTC: 23:30 UTC is already the next local day.
    testing::zoneOverride zone(3600);
    Progress p;
    // Right answers on three consecutive local days build a streak of 3. The second day exists
    // only locally because of the offset. serie-3 is dated by the third day.
    p.recordAnswer("afrique", true, false, utcInstant(2026, 2, 27, 12));           // 27 February
    p.recordAnswer("afrique", true, false, utcInstant(2026, 2, 27, 23, 30));       // local 28 February
    gains third = p.recordAnswer("afrique", true, false, utcInstant(2026, 3, 1, 8));  // 1 March
    EXPECT_EQ(p.Streak, 3);
    EXPECT_EQ(p.BestStreak, 3);
    EXPECT_EQ(p.Badges.at("serie-3"), "2026-03-01");
    EXPECT_EQ(ids(third), std::vector<std::string>{"serie-3"});
    // Twice the same day changes nothing.
    p.recordAnswer("afrique", true, false, utcInstant(2026, 3, 1, 20));
    EXPECT_EQ(p.Streak, 3);

    // A day with only wrong answers breaks the run.
    p.recordAnswer("afrique", false, false, utcInstant(2026, 3, 2, 10));
    // 2 March holds only a wrong answer, so 3 March follows a gap and the streak restarts at 1,
    // while BestStreak keeps 3.
    p.recordAnswer("afrique", true, false, utcInstant(2026, 3, 3, 10));
    EXPECT_EQ(p.Streak, 1);
    EXPECT_EQ(p.BestStreak, 3);
    EXPECT_EQ(p.LastDay, "2026-03-03");
}

// Five hours west of UTC, local 23:59 on 31 December and 00:01 on 1 January are consecutive days,
// so the year change keeps the streak.
TEST(Progress, StreakAcrossTheYearEnd) {
    testing::zoneOverride zone(-5 * 3600);
    Progress p;
    p.recordAnswer("culture", true, false, localInstant(2025, 12, 31, 23, 59));
    p.recordAnswer("culture", true, false, localInstant(2026, 1, 1, 0, 1));
    EXPECT_EQ(p.Streak, 2);
    EXPECT_EQ(p.LastDay, "2026-01-01");
}

TEST(Progress, ViewedStreakSurvivesOneDayOnly) {
    testing::zoneOverride zone(0);
    testing::scratchDir dir;
    Progress p = loadProgress(progressPath(dir.path()));
    p.recordAnswer("sante", true, false, utcInstant(2026, 6, 10, 9));
    p.recordAnswer("sante", true, false, utcInstant(2026, 6, 11, 9));
    // A viewed streak holds through the whole day after the last right answer, still 2 at 23:59 on
    // 12 June, and reads 0 from midnight on 13 June.
    EXPECT_EQ(p.view(utcInstant(2026, 6, 11, 22)).Streak, 2);
    EXPECT_EQ(p.view(utcInstant(2026, 6, 12, 23, 59)).Streak, 2);
    progressView later = p.view(utcInstant(2026, 6, 13, 0, 0));
    EXPECT_EQ(later.Streak, 0);
    EXPECT_EQ(later.BestStreak, 2);
    // view changes only what is shown; the stored record still holds a streak of 2.
    Progress stored = loadProgress(progressPath(dir.path()));
    EXPECT_EQ(stored.Streak, 2);
    EXPECT_EQ(stored.BestStreak, 2);
}

// Ten hard right answers in one theme give 20 points each, 200 in all, and unlock four badges in
// table order.
TEST(Progress, BadgesByThemeAndHardness) {
    Progress p;
    instant t = utcInstant(2026, 7, 1, 12);
    std::vector<std::string> earned;
    for (int i = 0; i < 10; ++i)
        for (const auto& id : ids(p.recordAnswer("code", true, true, t))) earned.push_back(id);
    EXPECT_EQ(earned, (std::vector<std::string>{"premiere", "dix", "code-10", "difficile-10"}));
    EXPECT_EQ(p.XP, 200);
    // "numerique" counts by theme but no badge reads it; 300 more points reach level 5.
    earned.clear();
    for (int i = 0; i < 30; ++i)
        for (const auto& id : ids(p.recordAnswer("numerique", true, false, t))) earned.push_back(id);
    // Only niveau-5 appears, since 200+300=500 is level 5. Badges already earned are never
    // reported again.
    EXPECT_EQ(earned, std::vector<std::string>{"niveau-5"});
    EXPECT_EQ(p.ByTheme.at("numerique"), 30);
    EXPECT_EQ(p.Correct, 40);
}

// A won challenge adds 30 points, taking 2220 to 2250, which reaches level 10 at once. Both level
// badges crossed in that one step follow defi-1 in table order.
TEST(Progress, TwoThousandTwoHundredFiftyPointsGiveBothLevelBadgesInOrder) {
    testing::zoneOverride zone(0);
    Progress p;
    p.XP = 2220;
    gains g = p.recordChallenge(utcInstant(2026, 8, 15, 10));
    EXPECT_EQ(p.XP, 2250);
    EXPECT_EQ(p.ChallengesWon, 1);
    EXPECT_EQ(ids(g), (std::vector<std::string>{"defi-1", "niveau-5", "niveau-10"}));
    EXPECT_EQ(g.level, 10);
    // The text names the first badge, counts the others as (+2) and appends the level after a
    // spaced middle dot.
    EXPECT_EQ(g.text(), "Badge débloqué : Défi relevé (+2)  ·  niveau 10");
    EXPECT_EQ(p.Badges.at("niveau-10"), "2026-08-15");
}

// A null map and missing maps load as empty. Saving writes them back as {} rather than null, and
// the file ends at the closing brace with no newline.
TEST(Progress, FileWithNullAndMissingMaps) {
    testing::scratchDir dir;
    auto path = progressPath(dir.path());
    ASSERT_TRUE(saveFileAtomic(path, R"({"xp": 12, "bonnes": 1, "badges": null, "dernier_jour": "2026-01-02"})").ok());
    Progress p = loadProgress(path);
    EXPECT_EQ(p.XP, 12);
    EXPECT_EQ(p.Correct, 1);
    EXPECT_TRUE(p.Badges.empty());
    EXPECT_TRUE(p.ByTheme.empty());
    p.save();
    std::string text = fileText(path);
    EXPECT_NE(text.find("\"bonnes_par_theme\": {},"), std::string::npos) << text;
    EXPECT_NE(text.find("\"badges\": {}\n}"), std::string::npos) << text;
    EXPECT_EQ(text.find("null"), std::string::npos);
    EXPECT_NE(text.back(), '\n');
}

// Each row writes some text, loads it and checks what survived. Readable members are kept and bad
// ones fall back to zero or are dropped. In the wrong-type row, xp becomes 0, bonnes keeps 3, and
// the theme map keeps code but drops x.
TEST(Progress, DamagedFiles) {
    struct row {
        const char* name;
        std::string text;
        std::int64_t xp, correct;
        std::size_t themes;
        bool keptAside;  // not all of it could be read: the bytes are kept beside the file
    };
    // Fractions truncate, so 1500.5 becomes 1500 and 2.75 becomes 2, and these reads are flagged
    // as partial. A count written as a string, a negative count read as 0, a badge that is not a
    // date and an unknown member are flagged too. A whole 40.0 and null maps count as fully read.
    const row rows[] = {
        {"sound", R"({"xp": 40, "bonnes": 2, "bonnes_par_theme": {"code": 2}})", 40, 2, 1, false},
        {"not JSON", "{\"xp\": 40, ", 0, 0, 0, true},
        {"not an object", "[1, 2]", 0, 0, 0, true},
        {"empty", "", 0, 0, 0, true},
        {"a count with a fraction and one in a string", R"({"xp": 1500.5, "bonnes": "100"})", 1500, 0, 0, true},
        {"a member of the wrong type", R"({"xp": "beaucoup", "bonnes": 3, "bonnes_par_theme": {"code": 2, "x": "y"}})",
         0, 3, 1, true},
        {"a fractional count", R"({"xp": 12.5, "bonnes": 2})", 12, 2, 0, true},
        {"a theme count with a fraction", R"({"xp": 12, "bonnes_par_theme": {"code": 2.75}})", 12, 0, 1, true},
        {"a whole count written with a fraction", R"({"xp": 40.0, "bonnes": 2})", 40, 2, 0, false},
        {"a negative count", R"({"xp": -5, "bonnes": 2})", 0, 2, 0, true},
        {"a badge that is not a date", R"({"xp": 12, "badges": {"premiere": 3}})", 12, 0, 0, true},
        {"a member unknown here", R"({"xp": 12, "plus_tard": true})", 12, 0, 0, true},
        {"maps null", R"({"xp": 12, "badges": null, "bonnes_par_theme": null})", 12, 0, 0, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        testing::scratchDir dir;
        auto path = progressPath(dir.path());
        auto aside = dir.path() / "progression.json.abime";
        ASSERT_TRUE(saveFileAtomic(path, r.text).ok());
        Progress p = loadProgress(path);
        EXPECT_EQ(p.XP, r.xp);
        EXPECT_EQ(p.Correct, r.correct);
        EXPECT_EQ(p.ByTheme.size(), r.themes);
        // Loading alone never creates the aside copy.
        EXPECT_FALSE(std::filesystem::exists(aside)) << "reading alone changes nothing";
        // The next recorded answer replaces the file with a sound one.
        p.recordAnswer("sante", false, false, utcInstant(2026, 1, 1));
        // The wrong answer adds 2 points and one answer to what was read. The reloaded file shows
        // exactly the surviving values plus that answer.
        Progress again = loadProgress(path);
        EXPECT_EQ(again.Answered, 1);
        EXPECT_EQ(again.XP, r.xp + 2);
        EXPECT_EQ(again.Correct, r.correct);
        EXPECT_EQ(again.ByTheme.size(), r.themes);
        // The aside copy holds the original bytes only when the read was partial; a fully read
        // file leaves none.
        if (r.keptAside) {
            EXPECT_EQ(fileText(aside), r.text);
        } else {
            EXPECT_FALSE(std::filesystem::exists(aside));
        }
    }
}

// The learning tab loads the file afresh for each answer: a damaged file must not
// quietly become a record of one answer.
TEST(Progress, DamagedFileIsKeptAsideOnceAndReplaced) {
    // Thirty right answers build a large record. Cutting its saved text in half makes it
    // unparsable, so loading gives an empty record.
    testing::scratchDir dir;
    auto path = progressPath(dir.path());
    Progress big = loadProgress(path);
    for (int i = 0; i < 30; ++i) big.recordAnswer("culture", true, false, utcInstant(2026, 1, 1 + i));
    std::string damaged = fileText(path);
    damaged.resize(damaged.size() / 2);  // cut short, as by a full disk
    ASSERT_TRUE(saveFileAtomic(path, damaged).ok());

    Progress fresh = loadProgress(path);
    fresh.recordAnswer("culture", true, false, utcInstant(2026, 2, 1));
    // The first answer after loading the damaged file copies its bytes to progression.json.abime
    // before replacing the file.
    EXPECT_EQ(fileText(dir.path() / "progression.json.abime"), damaged);
    // The replaced file now holds only that single answer.
    EXPECT_EQ(loadProgress(path).Answered, 1);
    // One copy: a later damage replaces it.
    ASSERT_TRUE(saveFileAtomic(path, "{").ok());
    // Saving over a newly damaged file overwrites the single aside copy with the new bytes.
    fresh.save();
    EXPECT_EQ(fileText(dir.path() / "progression.json.abime"), "{");
    EXPECT_EQ(loadProgress(path).Answered, 1);
}

// When the progress path cannot be read, recording and saving still update memory. They leave the
// symbolic link in place and create no aside copy.
TEST(Progress, FileThatCannotBeReadIsNeverReplaced) {
    testing::scratchDir dir;
    auto path = progressPath(dir.path());
    if (!testing::makeUnreadable(path)) GTEST_SKIP() << "no symbolic links here";
    ASSERT_EQ(readFile(path).status, readStatus::unreadable);
    Progress p = loadProgress(path);
    p.recordAnswer("culture", true, false, utcInstant(2026, 1, 1));
    p.save();
    EXPECT_EQ(p.Answered, 1);
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "progression.json.abime"));
}

// Hand-edited counts near or past the 64-bit limit, or negative, never wrap around.
TEST(Progress, HugeAndNegativeCountsSaturate) {
    // The texts put counts at the int64 maximum, above it at the uint64 maximum, and at or below
    // zero.
    const char* texts[] = {
        R"({"xp": 9223372036854775807, "reponses": 9223372036854775806, "bonnes": 9223372036854775800,
            "bonnes_par_theme": {"culture": 9223372036854775807}, "bonnes_difficiles": 9223372036854775807,
            "serie": 9223372036854775807, "meilleure_serie": 9223372036854775807, "dernier_jour": "2025-12-31",
            "defis_gagnes": 9223372036854775807})",
        R"({"xp": 18446744073709551615, "reponses": 18446744073709551615, "bonnes": 18446744073709551615})",
        R"({"xp": -9223372036854775808, "reponses": -5, "bonnes": -1, "serie": -3, "dernier_jour": "2025-12-31"})",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        testing::scratchDir dir;
        auto path = progressPath(dir.path());
        ASSERT_TRUE(saveFileAtomic(path, text).ok());
        Progress p = loadProgress(path);
        const std::int64_t xpBefore = p.XP, answeredBefore = p.Answered;
        // Three answers and three challenges add to every count. Each stored value must stay
        // positive and at least its loaded value, so additions saturate instead of wrapping.
        for (int i = 0; i < 3; ++i) {
            p.recordAnswer("culture", true, true, utcInstant(2026, 1, 1));
            p.recordChallenge(utcInstant(2026, 1, 1));
        }
        Progress stored = loadProgress(path);
        for (std::int64_t n : {stored.XP, stored.Answered, stored.Correct, stored.HardCorrect, stored.Streak,
                               stored.BestStreak, stored.ChallengesWon, stored.ByTheme["culture"]})
            EXPECT_GT(n, 0);
        EXPECT_GE(stored.XP, xpBefore);
        EXPECT_GE(stored.Answered, answeredBefore);
        // The level view must stay coherent even at the largest totals.
        progressView v = stored.view(utcInstant(2026, 1, 1));
        EXPECT_GE(v.Level, 1);
        EXPECT_LE(v.LevelStart, v.XP);
        EXPECT_GT(v.LevelNext, v.LevelStart);
    }
}

// An empty path leaves the store empty, so recording changes memory only.
TEST(Progress, MissingPathNeverWrites) {
    Progress p = loadProgress("");
    p.recordAnswer("culture", true, false, utcInstant(2026, 1, 1));
    EXPECT_EQ(p.Correct, 1);
    EXPECT_TRUE(p.store.empty());
}

// Four hours west of UTC, 02:00 UTC on 5 March is still 4 March locally.
TEST(Progress, DayIsTheLocalDate) {
    testing::zoneOverride zone(-4 * 3600);
    EXPECT_EQ(day(utcInstant(2024, 3, 5, 12)), "2024-03-05");
    EXPECT_EQ(day(utcInstant(2024, 3, 5, 2)), "2024-03-04");
}

}  // namespace progress_test
}  // namespace kalmeo
