/*
 * Drives App through whole breaks with a fake platform and a clock the tests move by hand. It then
 * reads the journal's per-day figures to check what each way of ending a break, each idle pattern,
 * midnight, a 23-hour day and a locked journal add to a day. App reads the fixture's t through the
 * lambda given at construction, so time only passes when a helper advances t before calling tick
 * or animate. tickFor stops as soon as a break runs and animateFor as soon as none does, so a test
 * alternates the two.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "base/dates.hpp"
#include "base/file_lock.hpp"
#include "base/files.hpp"
#include "journal/journal_store.hpp"
#include "shell/app.hpp"
#include "shell/fake_platform.hpp"
#include "test_support.hpp"

namespace kalmeo {
namespace app_rhythm_test {

namespace fs = std::filesystem;

// The program's day as the journal tells it, driven through the application with
// the fake platform and a simulated clock.
class AppRhythmTest : public ::testing::Test {
public:  // the rows below play on the fixture through a reference
    testing::scratchDir dir;
    // Zone offset 0 makes local and UTC days the same, so journal dates follow the UTC clock set
    // in t.
    testing::zoneOverride zone{0};
    testing::detectedCountryOverride noCountry{""};
    testing::fakePlatform fake;
    // Each test starts the simulated clock at 9:00, and the row loop resets it to the same
    // instant.
    instant t = utcInstant(2026, 3, 2, 9, 0, 0);
    std::unique_ptr<App> app;
    // SetUp makes the fake integration report this layout's executable as the running one and
    // creates that file, so App sees the installed copy.
    installLayout layout{dir.path() / "Programs" / "Kalmeo", dir.path()};
    // With a fixed 10-minute interval and pause_naturelle false, a break is due exactly 10 minutes
    // after start and begins without waiting for a lull in typing.
    static constexpr const char* plain =
        R"({"intervalle_min_minutes": 10, "intervalle_max_minutes": 10, "pause_naturelle": false,
            "avertissement_secondes": 60, "metier": "autre", "quiz": "non"})";

    void SetUp() override {
        fake.integration.exe = layout.exe();
        ASSERT_TRUE(saveFileAtomic(layout.exe(), "MZ").ok());
        writeConfig(plain);
    }
    void writeConfig(const std::string& json) { ASSERT_TRUE(saveFileAtomic(configPath(dir.path()), json).ok()); }
    // Assigning a new App destroys any previous one. install must be set before start, because
    // start acts on the install paths.
    void started() {
        app = std::make_unique<App>(fake.ports(), dir.path(), nullptr, [this] { return t; });
        app->install = layout;
        app->start(false, false);
    }
    // Stops on the tick at which a break starts, so t is left on that second. step sets how far
    // the clock moves between ticks.
    void tickFor(duration d, duration step = 1s) {
        for (instant end = t + d; t < end && !app->runningBreak();) {
            t += step;
            app->tick();
        }
    }
    // Advances in 16 ms frames until the break closes or d has passed.
    void animateFor(duration d) {
        for (instant end = t + d; t < end && app->runningBreak();) {
            t += 16ms;
            app->animate();
        }
    }
    // Holds Escape with key repeat until the break closes, or the limit passes.
    void holdEscape(duration limit) {
        // The loop also stops once the break starts fading out, since more presses are no longer
        // needed. The second of animation that follows lets the fade finish.
        for (instant end = t + limit;
             t < end && app->runningBreak() && app->runningBreak()->state.phase != fadingOut;) {
            app->onKey(true, 27);
            t += 30ms;
            app->animate();
        }
        animateFor(1s);
    }
    std::map<std::string, DayFigures> days() { return loadJournal(journalPath(dir.path())).Days; }
    // A day missing from the journal reads as empty figures, so a row expecting nothing passes
    // when nothing was written.
    DayFigures on(const std::string& date) {
        auto d = days();
        return d.contains(date) ? d[date] : DayFigures{};
    }
};

// What each way a break ends adds to the day, use of the computer left aside.
TEST_F(AppRhythmTest, EveryEndingOfABreakCountsOnItsDay) {
    struct row {
        const char* what;
        const char* config;
        std::function<void(AppRhythmTest&)> play;
        DayFigures added;
    };
    // The break falls due at 9:10, and 11 minutes of ticks reach it because tickFor stops on that
    // tick.
    auto dueBreak = [](AppRhythmTest& f) {
        f.tickFor(11min);
        ASSERT_NE(f.app->runningBreak(), nullptr);
    };
    const char* noSkipping = R"({"intervalle_min_minutes": 10, "intervalle_max_minutes": 10, "pause_naturelle": false,
                                 "avertissement_secondes": 60, "metier": "autre", "quiz": "non",
                                 "autoriser_passer": false})";
    const char* quiz = R"({"intervalle_min_minutes": 10, "intervalle_max_minutes": 10, "pause_naturelle": false,
                           "avertissement_secondes": 60, "metier": "autre", "quiz": "pause"})";
    // RestSeconds counts the seconds until the break ended. Sixty animated seconds plus about 2 s
    // of held Escape give 62. With autoriser_passer false, the hold must last about 10 s, giving
    // 70. Pressing R records only the time already rested, 30 or 290.
    const row rows[] = {
        {"to the end", plain, [&](AppRhythmTest& f) { dueBreak(f); f.animateFor(6min); },
         {.Taken = 1, .RestSeconds = 300}},
        {"Escape after a minute", plain,
         [&](AppRhythmTest& f) { dueBreak(f); f.animateFor(60s); f.holdEscape(5s); },
         {.Skipped = 1, .RestSeconds = 62}},
        {"emergency exit", noSkipping,
         [&](AppRhythmTest& f) { dueBreak(f); f.animateFor(60s); f.holdEscape(15s); },
         {.EmergencyExits = 1, .RestSeconds = 70}},
        {"R early", plain,
         [&](AppRhythmTest& f) { dueBreak(f); f.animateFor(30s); f.app->onKey(true, 'R'); f.animateFor(1s); },
         {.Postponed = 1, .RestSeconds = 30}},
        {"R late", plain,
         [&](AppRhythmTest& f) { dueBreak(f); f.animateFor(290s); f.app->onKey(true, 'R'); f.animateFor(1s); },
         {.Postponed = 1, .RestSeconds = 290}},
        {"menu postponement", plain,
         [](AppRhythmTest& f) {
             // No break runs in this row, so the postponement adds no rest seconds.
             f.tickFor(2min);
             f.fake.menuChoice = cmdSnooze;
             f.app->showMenu();
             f.app->showMenu();  // once per cycle: the second does nothing
         },
         {.Postponed = 1}},
        {"balloon", plain,
         [](AppRhythmTest& f) {
             // At 9:09 the 60-second warning balloon is up. Two clicks on it still count as a
             // single postponement.
             f.tickFor(9min);
             ASSERT_TRUE(f.app->warningShown());
             f.app->onMessage(msgTrayCallback, trayBalloonClicked);
             f.app->onMessage(msgTrayCallback, trayBalloonClicked);
         },
         {.Postponed = 1}},
        {"absence", plain,
         [](AppRhythmTest& f) {
             // Idle grows by one second per tick from the moment of leaving, so after 12 minutes
             // the break due at 9:10 has been dropped. The rest counted is the span from leaving
             // to the tick that sees input again: 720 ticks plus one more second give 721.
             f.tickFor(2min);
             instant left = f.t;
             for (int i = 0; i < 12 * 60; ++i) {
                 f.t += 1s;
                 f.fake.idle = f.t - left;
                 f.app->tick();
             }
             ASSERT_EQ(f.app->runningBreak(), nullptr) << "the due break is dropped";
             f.t += 1s;
             f.fake.idle = 400ms;  // back 12 min 0.6 s after the last input
             f.app->tick();
         },
         {.Absences = 1, .RestSeconds = 721}},
        {"meeting hold, then the break", plain,
         [&](AppRhythmTest& f) {
             // While the fake reports a meeting the due break is held; one hold is counted, and
             // the break then runs in full once the meeting ends.
             f.fake.meeting = true;
             f.tickFor(11min);
             f.fake.meeting = false;
             dueBreak(f);
             f.animateFor(6min);
         },
         {.Taken = 1, .MeetingHolds = 1, .RestSeconds = 300}},
        {"quiz answers", quiz,
         [&](AppRhythmTest& f) {
             // Keys '1' plus i pick choice i. The first answer is right. After 15 s the next
             // question is up, and the choice answer+1, wrapped by the number of choices, is
             // surely wrong, so Answers is 2 and RightAnswers is 1.
             dueBreak(f);
             f.animateFor(5s);
             const auto& quiz = *f.app->runningBreak()->state.quiz;
             int right = quiz.cur->answer;
             f.app->onKey(true, '1' + right);
             f.animateFor(15s);
             ASSERT_EQ(quiz.chosen, -1) << "the next question";
             f.app->onKey(true, '1' + (quiz.cur->answer + 1) % static_cast<int>(quiz.cur->choices.size()));
             f.animateFor(6min);
         },
         {.Taken = 1, .RestSeconds = 300, .Answers = 2, .RightAnswers = 1}},
        {"demonstration", plain,
         [&](AppRhythmTest& f) {
             // A demonstration break runs and closes within 20 s but adds nothing to the day.
             f.app->onMessage(msgTestBreak);
             f.animateFor(20s);
             ASSERT_EQ(f.app->runningBreak(), nullptr);
         },
         {}},
        {"quit during a break", plain,
         [&](AppRhythmTest& f) { dueBreak(f); f.animateFor(40s); f.app->quit(); },
         {.RestSeconds = 40}},
    };
    // The fixture is shared by every row, so each one clears the journal, the fake's idle, meeting
    // and menu states, the clock and the config before building a fresh App.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        std::error_code ec;
        fs::remove(journalPath(dir.path()), ec);
        fake.idle = 0ns;
        fake.meeting = false;
        fake.menuChoice = cmdNone;
        t = utcInstant(2026, 3, 2, 9, 0, 0);
        writeConfig(r.config);
        started();
        r.play(*this);
        DayFigures got = on("2026-03-02");
        // Active minutes and the longest stretch depend on the simulated typing, which the tests
        // below check, so they are zeroed before the comparison.
        got.ActiveMinutes = got.LongestStretchMinutes = 0;
        EXPECT_EQ(got, r.added) << journalText(loadJournal(journalPath(dir.path())));
        app.reset();
    }
}

// Each minute in which the idle time shows an input counts once.
TEST_F(AppRhythmTest, ActiveMinutesComeFromTheIdleTime) {
    // A 60-minute interval keeps any break out of these 10 minutes.
    writeConfig(R"({"intervalle_min_minutes": 60, "intervalle_max_minutes": 60})");
    started();
    const instant day = t;
    // Typing from 9:00:10 to 9:02:30, a pause of 2 min 20 s, typing until 9:05:10,
    // then one touch of the mouse at 9:07:30.
    std::vector<std::pair<duration, duration>> typing{{10s, 150s}, {290s, 310s}, {450s, 450s}};
    // Returns the end of the latest typing span already begun, capped at the given instant. For
    // example, at 9:03:00 only the first span has begun, so the last input is 9:02:30 and the idle
    // time is 30 s.
    auto lastInput = [&](instant at) {
        instant last = day;
        for (auto [from, to] : typing)
            if (at >= day + from) last = std::min(at, day + to);
        return last;
    };
    while (t < day + 10min) {
        t += 1s;
        // The fake idle time is the time since the last simulated input, set before each
        // one-second tick.
        fake.idle = t - lastInput(t);
        app->tick();
    }
    // Six distinct minutes saw input, yet the stretch covers 7 minutes, because gaps of 2 min 20 s
    // do not break it.
    DayFigures d = on("2026-03-02");
    EXPECT_EQ(d.ActiveMinutes, 6) << "9:00, 9:01, 9:02, 9:04, 9:05 and 9:07";
    EXPECT_EQ(d.LongestStretchMinutes, 7) << "from 9:00:10 to 9:07:30, short pauses included";
}

// The break taken from the menu ends a stretch, while the one skipped with Escape does not. A
// 120-minute interval keeps scheduled breaks out of the way.
TEST_F(AppRhythmTest, TheLongestStretchEndsWithABreakTakenButNotWithOneSkipped) {
    writeConfig(R"({"intervalle_min_minutes": 120, "intervalle_max_minutes": 120, "pause_naturelle": false,
                    "quiz": "non"})");
    started();
    fake.menuChoice = cmdBreakNow;
    tickFor(50min);  // typing all along
    app->showMenu();
    animateFor(6min);
    ASSERT_EQ(app->runningBreak(), nullptr);
    EXPECT_EQ(on("2026-03-02").LongestStretchMinutes, 49) << "9:00:01 to 9:50:00";

    // One more tick starts the new stretch, and second marks its beginning.
    tickFor(1s);
    instant second = t;
    tickFor(30min);
    app->showMenu();
    animateFor(10s);
    holdEscape(5s);
    ASSERT_EQ(app->runningBreak(), nullptr);
    tickFor(40min);
    DayFigures d = on("2026-03-02");
    EXPECT_EQ(d.Taken, 1);
    EXPECT_EQ(d.Skipped, 1);
    // The stretch runs from second to the final clock in whole minutes: 30 minutes of ticks, more
    // than 5 s of break and 40 minutes more give at least 70.
    EXPECT_EQ(d.LongestStretchMinutes, (t - second) / 1min) << "one stretch across the skipped break";
    EXPECT_GE(d.LongestStretchMinutes, 70);
}

TEST_F(AppRhythmTest, ABreakAcrossMidnightCountsOnTheDayItBegan) {
    writeConfig(R"({"intervalle_min_minutes": 120, "intervalle_max_minutes": 120, "pause_naturelle": false,
                    "quiz": "non"})");
    // Started 10 minutes before midnight, so the break taken at 23:58 runs past midnight.
    t = utcInstant(2026, 3, 2, 23, 50, 0);
    started();
    tickFor(8min);
    fake.menuChoice = cmdBreakNow;
    app->showMenu();  // at 23:58
    animateFor(6min);
    ASSERT_EQ(app->runningBreak(), nullptr);
    // These five minutes of ticks after the break all fall on the next day.
    tickFor(5min);
    DayFigures before = on("2026-03-02"), after = on("2026-03-03");
    EXPECT_EQ(before.Taken, 1);
    EXPECT_EQ(before.RestSeconds, 300);
    EXPECT_EQ(before.ActiveMinutes, 9) << "23:50 to 23:58";
    EXPECT_EQ(after.Taken, 0);
    EXPECT_EQ(after.RestSeconds, 0);
    EXPECT_EQ(after.ActiveMinutes, 6) << "from the end of the break, at 00:03:02, to 00:08:02";
}

// Summer time begins at 1:00 UTC on 29 March 2026: that day lasts 23 hours.
class summerTimeZone final : public timeZone {
public:
    // The offset is 3600 before the switch instant and 7200 from it on, so local midnight of that
    // day is 23:00 UTC the day before, as the test asserts.
    int offsetAt(instant at) const override {
        return at >= utcInstant(2026, 3, 29, 1) && at < utcInstant(2026, 10, 25, 1) ? 7200 : 3600;
    }
};

TEST_F(AppRhythmTest, ADayOfTwentyThreeHoursWhenTheClocksGoForward) {
    // The zone is process-wide, so a local struct's destructor restores the fixed UTC zone even
    // when an assertion returns early.
    setLocalZone(std::make_shared<summerTimeZone>());
    struct restore {
        ~restore() { setLocalZone(fixedZone(0)); }
    } restoreZone;
    writeConfig(R"({"intervalle_min_minutes": 480, "intervalle_max_minutes": 480})");
    t = localInstant(2026, 3, 29, 0, 0, 0);
    ASSERT_EQ(t, utcInstant(2026, 3, 28, 23, 0, 0));
    started();
    const instant lunch = localInstant(2026, 3, 29, 14, 0, 0), back = localInstant(2026, 3, 29, 14, 30, 0);
    // The run ends 29 min 30 s into the next local day, so that day gets its own journal entry.
    const instant end = localInstant(2026, 3, 30, 0, 29, 30);
    instant resumed = t;
    // Typing all day, every 30 s, but for lunch; no break comes (each hour the
    // computer wakes from sleep and the schedule starts again).
    while (t < end) {
        t += 30s;
        // Idle grows from 14:00 and falls back to zero at 14:30, giving a single 30-minute
        // absence. Every other 30-second step shows fresh input.
        fake.idle = t > lunch && t < back ? t - lunch : 0ns;
        if (t - resumed >= 1h) {
            app->onResume();
            resumed = t;
        }
        app->tick();
        ASSERT_EQ(app->runningBreak(), nullptr);
    }
    auto d = days();
    ASSERT_EQ(d.size(), 2u) << journalText(loadJournal(journalPath(dir.path())));
    const DayFigures& sunday = d["2026-03-29"];
    EXPECT_EQ(sunday.ActiveMinutes, 23 * 60 - 29) << "a day of 23 hours, 14:01 to 14:29 away";
    EXPECT_EQ(sunday.Absences, 1);
    EXPECT_EQ(sunday.RestSeconds, 30 * 60);
    EXPECT_EQ(sunday.LongestStretchMinutes, 13 * 60 - 1) << "00:00:30 to 14:00 on the clock, 13 hours of it real";
    // Active steps run from 00:00:00 to 00:29:30 on the next day, touching 30 minutes.
    EXPECT_EQ(d["2026-03-30"].ActiveMinutes, 30);
}

// Another thread holds the journal's file lock while the break ends. The break must still close
// without the window thread waiting, and its figures stay in memory until a tick after the lock is
// released.
TEST_F(AppRhythmTest, ABusyJournalWaitsInMemoryForTheNextTick) {
    started();
    tickFor(11min);
    ASSERT_NE(app->runningBreak(), nullptr);
    // Atomics, because the flags are read and written by two threads.
    std::atomic<bool> holding = false, release = false;
    std::thread other([&] {
        fileLock lock(journalPath(dir.path()));
        holding = true;
        while (!release) std::this_thread::sleep_for(1ms);
    });
    while (!holding) std::this_thread::sleep_for(1ms);
    auto before = std::chrono::steady_clock::now();
    animateFor(6min);
    EXPECT_EQ(app->runningBreak(), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 30s) << "the window thread was not held up";
    release = true;
    other.join();
    // Checked after the lock is released and before any tick, so the figures can only be waiting
    // in memory.
    EXPECT_EQ(on("2026-03-02").Taken, 0) << "not written yet";
    tickFor(1s);
    EXPECT_EQ(on("2026-03-02").Taken, 1);
}

}  // namespace app_rhythm_test
}  // namespace kalmeo
