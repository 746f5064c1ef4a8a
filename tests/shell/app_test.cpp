/*
 * Exercises App end to end through a fake platform and a clock moved by hand. It covers the
 * greeting and tooltip, warnings and postponements, the wait for a lull in typing, meeting holds,
 * break windows and keys, the quiz, the audience a break speaks to, update checks, the settings
 * panel, autostart repair, working hours and chimes. The fixture builds each App on demand with
 * started. It passes the fake's ports, the scratch directory, an updateStore whose fetch counts
 * calls and answers siteVersion, and a lambda that reads t. Time moves only when a test advances t
 * before tick or animate.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <optional>

#include "base/files.hpp"
#include "shell/app.hpp"
#include "scheduling/work_hours_cases.hpp"
#include "shell/fake_platform.hpp"
#include "test_support.hpp"

namespace kalmeo {
namespace app_test {

class AppTest : public ::testing::Test {
protected:
    testing::scratchDir dir;
    testing::zoneOverride zone{0};
    testing::detectedCountryOverride noCountry{""};
    testing::fakePlatform fake;
    instant t = utcInstant(2026, 3, 2, 9, 0, 0);
    // Counts how often the store asks the site for a version. siteVersion is the answer given, and
    // a test may change it before a check.
    int fetches = 0;
    std::string siteVersion = "1.0.0";
    updateStore store{dir.path() / "mise-a-jour.json", [this] {
                          ++fetches;
                          return std::optional<std::string>(siteVersion);
                      }};
    std::unique_ptr<App> app;

    // By default this is the installed copy and a job is chosen: nothing opens by itself.
    installLayout layout{dir.path() / "Programs" / "Kalmeo", dir.path()};

    void SetUp() override {
        writeConfig(R"({"intervalle_min_minutes": 10, "intervalle_max_minutes": 10, "metier": "autre"})");
        fake.integration.exe = layout.exe();
        // The executable file must exist for start to see an installation, as the autostart repair
        // rows show when it is removed.
        ASSERT_TRUE(saveFileAtomic(layout.exe(), "MZ").ok());
    }
    void writeConfig(const std::string& json) {
        ASSERT_TRUE(saveFileAtomic(configPath(dir.path()), json).ok());
    }
    // demonstration starts the short demonstration break, greet allows the start note, and
    // justInstalled turns the greeting into the installation note.
    App& started(bool demonstration = false, bool greet = false, bool justInstalled = false) {
        app = std::make_unique<App>(fake.ports(), dir.path(), &store, [this] { return t; });
        app->install = layout;
        app->start(demonstration, greet, justInstalled);
        return *app;
    }
    // Advances the clock second by second, ticking, until a break runs or the limit passes.
    void tickFor(duration d) {
        // Stops on the tick at which a break starts, so t is left on the second the break began.
        for (instant end = t + d; t < end && !app->runningBreak();) {
            t += 1s;
            app->tick();
        }
    }
    // Moves in 16 ms frames while a break runs, stopping once it has closed.
    void animateFor(duration d) {
        for (instant end = t + d; t < end && app->runningBreak();) {
            t += 16ms;
            app->animate();
        }
    }
};

TEST_F(AppTest, GreetingAndTooltip) {
    // With greet on, start shows the icon and a single note. Its status phrase is shared by the
    // tooltip and statusText.
    started(false, true);
    EXPECT_TRUE(fake.iconShown);
    ASSERT_EQ(fake.notes.size(), 1u);
    EXPECT_EQ(fake.notes[0].first, "Kalmeo veille sur toi");
    EXPECT_EQ(fake.notes[0].second, "Prochaine pause dans 10 min. Clique sur l'icône pour les réglages.");
    EXPECT_EQ(fake.tip, "Kalmeo · prochaine pause dans 10 min");
    EXPECT_EQ(app->statusText(), "prochaine pause dans 10 min");
}

TEST_F(AppTest, LogonStartIsSilent) {
    // Without greet, start adds no note at all.
    started(false, false);
    EXPECT_TRUE(fake.notes.empty());
}

// With a 10-minute interval the warning note appears at 9:09, one minute ahead. A click postpones
// by 5 minutes from the 9:10 due time, so 6 minutes remain. The warning that follows no longer
// offers the click, because only one postponement is allowed per cycle.
TEST_F(AppTest, WarningOffersThePostponementOnlyWhenPossible) {
    started();
    tickFor(9min);
    ASSERT_EQ(fake.notes.size(), 1u);
    EXPECT_EQ(fake.notes[0].first, "Pause dans 1 min");
    EXPECT_EQ(fake.notes[0].second, "Termine tranquillement ce que tu fais. Clique ici pour la reporter de 5 minutes.");
    app->onMessage(msgTrayCallback, trayBalloonClicked);
    ASSERT_EQ(fake.notes.size(), 2u);
    EXPECT_EQ(fake.notes[1].first, "Pause reportée de 5 minutes");
    EXPECT_EQ(fake.notes[1].second, "Prochaine pause dans 6 min.");
    app->onMessage(msgTrayCallback, trayBalloonClicked);
    EXPECT_EQ(fake.notes.size(), 2u) << "a second click postpones nothing";
    tickFor(5min);
    ASSERT_EQ(fake.notes.size(), 3u);
    EXPECT_EQ(fake.notes[2].second, "Termine tranquillement ce que tu fais.");
}

// Once the break window is up, the notification's snooze leaves postponed false.
TEST_F(AppTest, ClickAfterTheBreakStartedPostponesNothing) {
    started();
    tickFor(11min);
    ASSERT_NE(app->runningBreak(), nullptr);
    app->snoozeFromNotification();
    EXPECT_FALSE(app->postponed());
}

// The two notes are the warning and the hold notice. warningShown reads false while the break is
// held, and the tip says the break follows the meeting.
TEST_F(AppTest, MeetingNotice) {
    started();
    fake.meeting = true;
    tickFor(10min + 5s);
    ASSERT_EQ(fake.notes.size(), 2u);
    EXPECT_EQ(fake.notes[1].first, "Pause en attente");
    EXPECT_EQ(fake.notes[1].second,
              "Tu sembles en réunion ou en plein écran : la pause viendra une minute après.");
    EXPECT_FALSE(app->warningShown());
    EXPECT_EQ(fake.tip, "Kalmeo · pause dès la fin de ta réunion");
}

// Each row gives the idle time and meeting state as functions of the time since the due time, and
// the expected start offset.
TEST_F(AppTest, DueBreakStartsAtAPauseInTyping) {
    struct row {
        const char* name;
        const char* config;
        bool demonstration;
        std::function<duration(duration)> idle;  // input idle time, by time since the due time
        std::function<bool(duration)> meeting;
        std::optional<duration> start;  // since the due time; none: no break comes
    };
    auto typing = [](duration) { return 0ns; };
    // Idle stays 0 until from and then grows one second per second. In these rows the break starts
    // on the tick where idle first reads 2 s: 7 s for a lull at 5 s, 102 s for a lull at 100 s.
    auto lullFrom = [](duration from) { return [from](duration at) { return at < from ? 0ns : at - from; }; };
    auto noMeeting = [](duration) { return false; };
    const char* on = R"({"intervalle_min_minutes": 10, "intervalle_max_minutes": 10})";
    const char* off = R"({"intervalle_min_minutes": 10, "intervalle_max_minutes": 10, "pause_naturelle": false})";
    // Worked cases: typing without a lull starts the break after 45 s of waiting, already being
    // idle or having the setting off starts it at once, and an idle time longer than the break
    // means no break comes.
    const row rows[] = {
        {"idle 0 s, then 3 s", on, false, lullFrom(5s), noMeeting, 7s},
        {"continuous typing", on, false, typing, noMeeting, 45s},
        {"already idle", on, false, [](duration) { return 30s; }, noMeeting, 0s},
        {"setting off", off, false, typing, noMeeting, 0s},
        {"demonstration", on, true, typing, noMeeting, 0s},
        // The meeting's last busy tick is at 20 s, the break may come a minute later,
        // then waits for the lull that begins at 100 s.
        {"meeting hold, then a lull", on, false, lullFrom(100s), [](duration at) { return at <= 20s; }, 102s},
        {"absence as long as a break", on, false, [](duration at) { return at + 7min; }, noMeeting, std::nullopt},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        fake.notes.clear();
        t = utcInstant(2026, 3, 2, 9, 0, 0);
        writeConfig(r.config);
        started(r.demonstration);
        // due is read right after start, so every offset is measured from it. The loop gives up 3
        // minutes after due.
        instant due = app->nextBreak();
        while (!app->runningBreak() && t < due + 3min) {
            t += 1s;
            fake.idle = r.idle(t - due);
            fake.meeting = r.meeting(t - due);
            app->tick();
        }
        std::optional<duration> start;
        if (app->runningBreak()) start = t - due;
        EXPECT_EQ(start, r.start);
        auto holds = std::count_if(fake.notes.begin(), fake.notes.end(),
                                   [](auto& n) { return n.first == "Pause en attente"; });
        // A row that begins in a meeting yields exactly one hold note, and any other row none.
        EXPECT_EQ(holds, r.meeting(0s) ? 1 : 0);
        app.reset();
    }
}

TEST_F(AppTest, WaitingForALullIsShownAndAPostponementCountsFromTheDueTime) {
    started();
    instant due = app->nextBreak();
    // Ten seconds past due with typing all along, so the break is still waiting for a lull.
    tickFor(10min + 10s);  // typing all along
    ASSERT_EQ(app->runningBreak(), nullptr);
    EXPECT_EQ(fake.tip, "Kalmeo · pause dans un instant");
    EXPECT_EQ(app->menuEntries()[0].text, "Pause dans un instant");
    app->onMessage(msgTrayCallback, trayBalloonClicked);
    // The postponement counts from the due time, not from now. The status therefore reads 5 min,
    // although 10 s of the wait have passed.
    EXPECT_EQ(app->nextBreak(), due + 5min);
    EXPECT_EQ(fake.notes.back().second, "Prochaine pause dans 5 min.");
    EXPECT_EQ(fake.tip, "Kalmeo · prochaine pause dans 5 min");
}

TEST_F(AppTest, MeetingDetectorIsAskedOnlyForADueBreakWithTheSettingOn) {
    fake.meeting = true;
    started();
    // Stops at 9:09:59. The ticks at 9:10:00 and 9:10:01 then each ask the detector once.
    tickFor(10min - 1s);
    EXPECT_EQ(fake.meetingAsks, 0) << "no break due yet";
    tickFor(2s);
    EXPECT_EQ(fake.meetingAsks, 2) << "once a second while the break is due";
    EXPECT_EQ(app->runningBreak(), nullptr);
    fake.meeting = false;
    tickFor(2min);
    ASSERT_NE(app->runningBreak(), nullptr) << "the break follows once the meeting is over";

    // With mode_reunion false the detector is never consulted and the break starts while the fake
    // still reports a meeting.
    writeConfig(R"({"intervalle_min_minutes": 10, "intervalle_max_minutes": 10, "mode_reunion": false})");
    fake.meeting = true;
    fake.meetingAsks = 0;
    started();
    tickFor(11min);
    EXPECT_NE(app->runningBreak(), nullptr);
    EXPECT_EQ(fake.meetingAsks, 0) << "\"mode_reunion\" off: never asked";
}

TEST_F(AppTest, ConfigReloadKeepsNextWhenOnlyTheLengthChanges) {
    started();
    instant next = app->nextBreak();
    t += 1min;
    writeConfig(R"({"intervalle_min_minutes": 10, "intervalle_max_minutes": 10, "duree_pause_minutes": 8})");
    // The modification time is pushed ahead, later with each rewrite, so the tick sees that the
    // file changed. Changing only duree_pause_minutes keeps the drawn next break.
    std::filesystem::last_write_time(configPath(dir.path()), std::filesystem::file_time_type::clock::now() + 5s);
    app->tick();
    EXPECT_EQ(app->config().BreakMinutes, 8);
    EXPECT_EQ(app->nextBreak(), next);
    writeConfig(R"({"intervalle_min_minutes": 20, "intervalle_max_minutes": 20})");
    std::filesystem::last_write_time(configPath(dir.path()), std::filesystem::file_time_type::clock::now() + 10s);
    app->tick();
    // Changing the interval redraws the next break from the reload time, t plus 20 minutes.
    EXPECT_EQ(app->nextBreak(), t + 20min);
}

// Outside a break, onResume draws a new 10-minute interval from now. During a running break it
// leaves nextBreak as it was.
TEST_F(AppTest, ResumeFromSleepDrawsAFreshIntervalOutsideBreaks) {
    started();
    t += 4min;
    app->onResume();
    EXPECT_EQ(app->nextBreak(), t + 10min);
    app->startBreak(5min);
    instant next = app->nextBreak();
    t += 1min;
    app->onResume();
    EXPECT_EQ(app->nextBreak(), next);
}

// Entry 3 greys after a postponement in the same cycle. Suspending for an hour from 9:00 shows
// 10:00 in entry 0 and the tip, and entry 4 turns into resume.
TEST_F(AppTest, MenuGreysAndRelabelsItsItems) {
    started();
    auto menu = app->menuEntries();
    ASSERT_EQ(menu.size(), 12u);
    EXPECT_EQ(menu[0], (menuEntry{"Prochaine pause dans 10 min", 0, true}));
    EXPECT_TRUE(menu[1].separator);
    EXPECT_EQ(menu[2].text, "Faire une pause maintenant");
    EXPECT_FALSE(menu[3].greyed);
    EXPECT_EQ(menu[4].text, "Suspendre pendant 1 heure");
    EXPECT_TRUE(menu[5].separator);
    EXPECT_EQ(menu[10], (menuEntry{"", 0, false, false, true}));
    EXPECT_EQ(menu[11], (menuEntry{"Quitter", cmdQuit}));

    fake.menuChoice = cmdSnooze;
    app->showMenu();
    EXPECT_TRUE(app->menuEntries()[3].greyed) << "postponed once this cycle";

    fake.menuChoice = cmdSuspend;
    app->showMenu();
    menu = app->menuEntries();
    EXPECT_EQ(menu[0].text, "Suspendu jusqu'à 10:00");
    EXPECT_EQ(menu[4].text, "Reprendre");
    EXPECT_EQ(fake.tip, "Kalmeo · suspendu jusqu'à 10:00");
    t += 5min;
    // menuChoice still holds cmdSuspend, which at this point acts as resume. Resuming clears the
    // pause, draws a fresh 10-minute interval and starts a new cycle.
    app->showMenu();  // Reprendre
    EXPECT_FALSE(app->pausedUntil().isSet());
    EXPECT_EQ(app->nextBreak(), t + 10min);
    EXPECT_FALSE(app->menuEntries()[3].greyed) << "a new cycle";
}

TEST_F(AppTest, BreakCoversEveryMonitorAndEndsByTime) {
    // Two monitors of different sizes: one overlay window is made per screen, each at its screen's
    // rectangle, and the first gets the foreground.
    fake.screens = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
    started();
    tickFor(11min);
    const Break* b = app->runningBreak();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->state.end - b->state.start, 5min);
    ASSERT_EQ(fake.windows.size(), 2u);
    EXPECT_EQ(fake.windows[b->windows[0]], fake.screens[0]);
    EXPECT_EQ(fake.windows[b->windows[1]], fake.screens[1]);
    EXPECT_EQ(fake.foreground, b->windows[0]);
    EXPECT_TRUE(fake.hooked);
    EXPECT_TRUE(fake.timer);
    EXPECT_EQ(fake.tip, "Kalmeo · pause en cours");
    EXPECT_FALSE(b->state.card.Text.empty());

    animateFor(1s);
    EXPECT_EQ(fake.alpha[b->windows[0]], 246);
    // Ending by time removes the windows, hook and timer, gives the focus back, and draws the next
    // break from the end.
    animateFor(6min);
    EXPECT_EQ(app->runningBreak(), nullptr);
    EXPECT_TRUE(fake.windows.empty());
    EXPECT_FALSE(fake.hooked);
    EXPECT_FALSE(fake.timer);
    EXPECT_EQ(fake.restored, std::vector<windowId>{7});
    EXPECT_EQ(app->nextBreak(), t + 10min);
    EXPECT_EQ(fake.tip, "Kalmeo · prochaine pause dans 10 min");
}

TEST_F(AppTest, StillScreenRepaintsFourTimesASecond) {
    writeConfig(R"({"intervalle_min_minutes": 10, "intervalle_max_minutes": 10, "personnage": false})");
    started();
    app->startBreak(5min);
    windowId w = app->runningBreak()->windows[0];
    // Measured over a whole second after the first two, with frames every 16 ms, so the count
    // shows the repaint rate alone.
    animateFor(2s);
    int before = fake.invalidations[w];
    animateFor(1s);
    EXPECT_EQ(fake.invalidations[w] - before, 4);
}

// R closes the break within a second and postpones the next one to 5 minutes after it closed.
TEST_F(AppTest, PostponedBreakSnoozesTheSchedule) {
    started();
    tickFor(11min);
    ASSERT_NE(app->runningBreak(), nullptr);
    EXPECT_TRUE(app->onKey(true, 'R'));
    animateFor(1s);
    EXPECT_EQ(app->runningBreak(), nullptr);
    EXPECT_EQ(fake.notes.back(), (std::pair<std::string, std::string>{"Pause reportée de 5 minutes",
                                                                      "Kalmeo revient dans 5 minutes."}));
    EXPECT_TRUE(app->postponed());
    EXPECT_EQ(app->nextBreak(), t + 5min);
}

TEST_F(AppTest, PostponementByRGivesItsFiveMinutesAfterTheBreak) {
    struct row { int breakMinutes; duration pressedAt; };
    // Whether R is pressed early or one second before a 3-minute break ends, the next break starts
    // exactly 5 minutes after the break closed, not after the press or the planned end.
    for (auto r : {row{3, 30s}, row{3, 125s}, row{3, 179s}, row{5, 200s}}) {
        SCOPED_TRACE(std::to_string(r.breakMinutes) + " min, R at " + std::to_string(toSeconds(r.pressedAt)) + " s");
        fake.notes.clear();
        writeConfig(R"({"intervalle_min_minutes": 10, "intervalle_max_minutes": 10, "pause_naturelle": false,
                        "duree_pause_minutes": )" + std::to_string(r.breakMinutes) + "}");
        started();
        tickFor(11min);
        ASSERT_NE(app->runningBreak(), nullptr);
        animateFor(r.pressedAt);
        app->onKey(true, 'R');
        ASSERT_TRUE(app->runningBreak()->state.snoozedAt.isSet());
        animateFor(1s);
        ASSERT_EQ(app->runningBreak(), nullptr);
        instant over = t;
        EXPECT_EQ(fake.notes.back().second, "Kalmeo revient dans 5 minutes.");
        tickFor(6min);
        ASSERT_NE(app->runningBreak(), nullptr);
        EXPECT_EQ(app->runningBreak()->state.start - over, 5min);
    }
}

TEST_F(AppTest, AUsersBreakAsShortAsTheDemonstrationCanBePostponed) {
    // A duree_pause_minutes of 0.2 gives a 12 s break. Such a break from the schedule can still be
    // postponed, unlike the demonstration of the same length.
    writeConfig(R"({"intervalle_min_minutes": 10, "intervalle_max_minutes": 10, "duree_pause_minutes": 0.2})");
    started();
    tickFor(11min);
    const Break* b = app->runningBreak();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->state.end - b->state.start, 12s);
    EXPECT_TRUE(b->state.canSnooze);
    app->onKey(true, 'R');
    EXPECT_TRUE(b->state.snoozedAt.isSet());
}

TEST_F(AppTest, DemonstrationBreakComesAfterThreeSecondsAndCannotBePostponed) {
    // In a demonstration the greeting is withheld even with greet on, and a 12 s break comes 3 s
    // after start.
    started(true, true);
    EXPECT_TRUE(fake.notes.empty());
    instant begin = t;
    tickFor(10s);
    const Break* b = app->runningBreak();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(t - begin, 3s);
    EXPECT_EQ(b->state.end - b->state.start, 12s);
    EXPECT_FALSE(b->state.canSnooze);
    app->onKey(true, 'R');
    EXPECT_FALSE(b->state.snoozedAt.isSet());
}

TEST_F(AppTest, NoWindowDropsTheBreakAndStartsANewCycle) {
    // With the fake set to fail overlay windows, startBreak leaves no break and no hook, and
    // starts a new cycle from now.
    fake.failOverlays = 1;
    started();
    app->startBreak(5min);
    EXPECT_EQ(app->runningBreak(), nullptr);
    EXPECT_FALSE(fake.hooked);
    EXPECT_EQ(app->nextBreak(), t + 10min);
}

TEST_F(AppTest, KeysDuringABreak) {
    started();
    EXPECT_FALSE(app->onKey(true, 'X')) << "no break: keys pass";
    app->startBreak(5min);
    // During a break every key press is swallowed. Releases are swallowed for Escape, 91 and 92,
    // while the releases of X and R pass.
    struct row { bool down; int key; bool swallowed; };
    for (auto r : {row{true, 27, true}, row{false, 27, true}, row{true, 91, true}, row{false, 92, true},
                   row{true, 'X', true}, row{false, 'X', false}, row{true, 'C', true}, row{false, 'R', false}}) {
        EXPECT_EQ(app->onKey(r.down, r.key), r.swallowed) << r.key << (r.down ? " down" : " up");
    }
}

// Seventy presses at 30 ms make 2.1 s of held Escape. That skips the break without postponing the
// next one.
TEST_F(AppTest, HeldEscapeEndsTheBreak) {
    started();
    app->startBreak(5min);
    animateFor(1s);
    for (int i = 0; i < 70; ++i) {  // key repeat every 30 ms for 2.1 s
        app->onKey(true, 27);
        t += 30ms;
        app->animate();
    }
    animateFor(1s);
    EXPECT_EQ(app->runningBreak(), nullptr);
    EXPECT_FALSE(app->postponed());
}

TEST_F(AppTest, QuitEndsTheBreakAndClosesTheMainWindow) {
    started();
    app->startBreak(5min);
    // msgQuit ends the running break before closing the main window, so no overlay window is left.
    app->onMessage(msgQuit);
    EXPECT_EQ(app->runningBreak(), nullptr);
    EXPECT_TRUE(fake.windows.empty());
    EXPECT_TRUE(fake.closed);
}

TEST_F(AppTest, TestBreakMessageStartsADemonstration) {
    started();
    // msgTestBreak starts at once the same 12 s break, which cannot be postponed, as a
    // demonstration start does.
    app->onMessage(msgTestBreak);
    ASSERT_NE(app->runningBreak(), nullptr);
    EXPECT_EQ(app->runningBreak()->state.end - app->runningBreak()->state.start, 12s);
    EXPECT_FALSE(app->runningBreak()->state.canSnooze);
}

}  // namespace app_test
}  // namespace kalmeo

namespace kalmeo {
namespace app_test {

TEST(AnswerKeys, DigitsKeypadAndLetters) {
    struct row { int key; int index; };
    // Digits '1' to '4' and letters 'A' to 'D' give indices 0 to 3. Codes 97 and 99 give 0 and 2,
    // and 101 gives -1. Keys past the fourth choice, R and 27 give -1.
    for (auto r : {row{'1', 0}, row{'4', 3}, row{'5', -1}, row{97, 0}, row{99, 2}, row{101, -1}, row{'A', 0},
                   row{'C', 2}, row{'D', 3}, row{'E', -1}, row{'R', -1}, row{27, -1}}) {
        EXPECT_EQ(answerIndex(r.key), r.index) << r.key;
    }
}

TEST_F(AppTest, QuizBreakTakesAnswersAndRecordsProgress) {
    writeConfig(R"({"intervalle_min_minutes": 10, "intervalle_max_minutes": 10, "quiz": "pause"})");
    started();
    app->startBreak(5min);
    const Break* b = app->runningBreak();
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->state.quiz, nullptr);
    ASSERT_TRUE(b->state.quiz->cur.has_value());
    windowId w = b->windows[0];
    int before = fake.invalidations[w];
    t += 2s;
    // 'B' picks choice 1, triggers an immediate repaint and records the answer, writing
    // progression.json in the data directory.
    EXPECT_TRUE(app->onKey(true, 'B'));
    EXPECT_EQ(b->state.quiz->chosen, 1);
    EXPECT_GT(fake.invalidations[w], before) << "an answer repaints at once";
    EXPECT_EQ(app->quizProgress()->Answered, 1);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "progression.json"));
}

TEST_F(AppTest, ABreakSpeaksToTheCountryAndJobOfTheSettingsAtItsStart) {
    t = utcInstant(2026, 4, 4, 10, 0, 0);  // Senegal's national day
    // The country comes from pays and the job from metier, both read when the break starts. On
    // this date the card is drawn from the fete category.
    writeConfig(R"({"intervalle_min_minutes": 10, "intervalle_max_minutes": 10, "pays": "SN", "metier": "soins"})");
    started();
    app->startBreak(5min);
    const breakState& b = app->runningBreak()->state;
    ASSERT_NE(b.who.home, nullptr);
    EXPECT_EQ(b.who.home->Code, "SN");
    EXPECT_EQ(b.who.job, "soins");
    EXPECT_EQ(b.card.Category, "fete") << "the national day of the configured country";
    ASSERT_NE(b.quiz, nullptr);
    EXPECT_EQ(b.quiz->who.home, b.who.home) << "the quiz names its themes for the same audience";
    app->quit();

    // Without a configured country, the one detected at the break's start.
    testing::detectedCountryOverride ivoryCoast("ci");
    writeConfig(R"({"intervalle_min_minutes": 10, "intervalle_max_minutes": 10, "metier": "autre"})");
    t += 1h;
    started();
    app->startBreak(5min);
    ASSERT_NE(app->runningBreak()->state.who.home, nullptr);
    EXPECT_EQ(app->runningBreak()->state.who.home->Code, "CI");
    EXPECT_NE(app->runningBreak()->state.card.Category, "fete");
}

TEST_F(AppTest, NoQuizModeShowsTheCard) {
    // With quiz set to non there is neither a quiz object nor progress.
    writeConfig(R"({"intervalle_min_minutes": 10, "intervalle_max_minutes": 10, "quiz": "non"})");
    started();
    app->startBreak(5min);
    EXPECT_EQ(app->runningBreak()->state.quiz, nullptr);
    EXPECT_EQ(app->quizProgress(), nullptr);
}

}  // namespace app_test
}  // namespace kalmeo

namespace kalmeo {
namespace app_test {

TEST_F(AppTest, UpdateIsCheckedInTheBackgroundAndAnnouncedAtALaterHourlyRun) {
    // The first tick starts the fetch in the background and announces nothing. The hourly run an
    // hour later announces the version once, and does not fetch again that day.
    siteVersion = "1.1.0";
    started();
    t += 1s;
    app->tick();
    EXPECT_TRUE(std::none_of(fake.notes.begin(), fake.notes.end(),
                             [](auto& n) { return n.second.find("1.1.0") != std::string::npos; }));
    t += 1h;
    app->tick();
    EXPECT_EQ(fetches, 1) << "checked once a day";
    ASSERT_FALSE(fake.notes.empty());
    const auto& [title, text] = fake.notes.back();
    EXPECT_TRUE(title.find("1.1.0") != std::string::npos || text.find("1.1.0") != std::string::npos)
        << title << " / " << text;
    std::size_t count = fake.notes.size();
    t += 1h;
    app->tick();
    EXPECT_EQ(fake.notes.size(), count) << "announced once";
}

TEST_F(AppTest, NoUpdateCheckOrNoticeWhenChecksAreOffOrAStoreUpdatesThePackage) {
    struct row {
        const char* what;
        bool checksOn, packaged;
    } rows[] = {{"checks off", false, false}, {"a packaged app", true, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        writeConfig(std::string(R"({"intervalle_min_minutes": 10, "intervalle_max_minutes": 10, "metier": "autre", )") +
                    R"("verifier_mises_a_jour": )" + (r.checksOn ? "true" : "false") + "}");
        fake.isPackaged = r.packaged;
        fake.notes.clear();
        // The stored state holds a check from 48 hours ago and knows version 1.2.0, so a check
        // would be due and an announcement possible. Neither happens when checks are off or the
        // app is packaged.
        store.setState({t - 48h, "1.2.0", ""});
        siteVersion = "1.3.0";
        started();
        for (int run = 0; run < 3; ++run) {
            t += 1h;
            app->tick();
        }
        app.reset();
        EXPECT_EQ(fetches, 0) << "the site is never asked";
        EXPECT_TRUE(std::none_of(fake.notes.begin(), fake.notes.end(),
                                 [](auto& n) { return n.first.find("1.2.0") != std::string::npos; }))
            << "a newer version stored earlier is not announced";
    }
}

}  // namespace app_test
}  // namespace kalmeo

namespace kalmeo {
namespace app_test {

TEST_F(AppTest, StartOpensThePanelGreetsOrAnnouncesTheInstallation) {
    struct row {
        const char* what;
        // A panel opens at start for a downloaded copy, or at a greeting start of the installed
        // copy without a job, except in a demonstration. A note comes only from a greeting start
        // of the installed copy with a job, or from the installation.
        bool installedCopy, jobChosen, demonstration, greet, justInstalled;
        bool opensPanel;
        const char* noteTitle;  // "" for none
    } rows[] = {
        {"a downloaded copy", false, true, false, true, false, true, ""},
        {"a downloaded copy at logon", false, true, false, false, false, true, ""},
        {"the installed copy without a job", true, false, false, true, false, true, ""},
        {"the installed copy at logon without a job", true, false, false, false, false, false, ""},
        {"the installed copy", true, true, false, true, false, false, "Kalmeo veille sur toi"},
        {"the installed copy at logon", true, true, false, false, false, false, ""},
        {"just installed", true, false, false, true, true, false, "Kalmeo est installé"},
        {"a demonstration", false, false, true, true, false, false, ""},
    };
    for (const auto& r : rows) {
        fake.posted.clear();
        fake.notes.clear();
        fake.integration.exe = r.installedCopy ? layout.exe() : dir.path() / "Téléchargements" / "kalmeo.exe";
        writeConfig(r.jobChosen ? R"({"intervalle_min_minutes": 10, "intervalle_max_minutes": 10, "metier": "autre"})"
                                : R"({"intervalle_min_minutes": 10, "intervalle_max_minutes": 10})");
        // A previous executable is written before each start so the test can check that start
        // removes it in every row.
        ASSERT_TRUE(saveFileAtomic(layout.previousExe(), "MZ ancien").ok());
        started(r.demonstration, r.greet, r.justInstalled);
        EXPECT_EQ(fake.posted == std::vector<appMessage>{msgOpenSettings}, r.opensPanel) << r.what;
        EXPECT_EQ(fake.notes.empty() ? "" : fake.notes[0].first, std::string(r.noteTitle)) << r.what;
        EXPECT_FALSE(std::filesystem::exists(layout.previousExe())) << r.what << ": the replaced executable goes at every start";
    }
}

// The site never answers: quitting gives the check up instead of waiting for it.
TEST_F(AppTest, QuittingNeverWaitsForTheUpdateCheck) {
    std::mutex m;
    std::condition_variable cv;
    bool asked = false, answer = false, answered = false;
    // The fetch blocks on the condition variable until the test sets answer. The test therefore
    // releases it and waits for answered before leaving, since the lambda holds references to
    // these locals.
    updateStore hanging{dir.path() / "lent.json", [&] {
                            std::unique_lock lock(m);
                            asked = true;
                            cv.notify_all();
                            cv.wait(lock, [&] { return answer; });
                            answered = true;
                            cv.notify_all();
                            return std::optional<std::string>("1.1.0");
                        }};
    app = std::make_unique<App>(fake.ports(), dir.path(), &hanging, [this] { return t; });
    app->install = layout;
    app->start(false, false);
    t += 1s;
    app->tick();
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, 30s, [&] { return asked; })) << "the check asks the site";
    }
    app->quit();
    // The App is destroyed on another thread, so a destructor that waited for the blocked fetch
    // shows up as a timeout rather than a hang of the test.
    auto gone = std::async(std::launch::async, [&] { app.reset(); });
    bool quick = gone.wait_for(30s) == std::future_status::ready;
    {
        std::unique_lock lock(m);
        answer = true;
        cv.notify_all();
        cv.wait(lock, [&] { return answered; });
    }
    gone.wait();
    EXPECT_TRUE(quick) << "the application ended while the site still said nothing";
    // The answer that arrives after quitting is dropped, and the store no longer reports a check
    // in progress.
    EXPECT_EQ(hanging.state().Latest, "") << "the abandoned answer is dropped";
    EXPECT_FALSE(hanging.checking());
}

TEST_F(AppTest, InstallationAnnouncementCarriesTheStatus) {
    started(false, true, true);
    ASSERT_EQ(fake.notes.size(), 1u);
    // The installation note carries the same status phrase as the greeting.
    EXPECT_EQ(fake.notes[0].second, "Retrouve-le dans le menu Démarrer. Prochaine pause dans 10 min.");
}

TEST_F(AppTest, StartRepairsTheAutostartOfTheRightCopy) {
    std::filesystem::path elsewhere = dir.path() / "Téléchargements" / "kalmeo.exe";
    std::filesystem::path stale = dir.path() / "ancien" / "kalmeo.exe";
    // Only the installed copy, when running, repoints an existing autostart entry at itself, and a
    // copy with no installation points it at itself. A copy beside an installation or a packaged
    // app leaves the stale entry, and an autostart that is off stays off.
    struct row {
        const char* what;
        std::filesystem::path running;
        bool installExists, packaged, autostartOn;
        std::optional<std::filesystem::path> after;
    } rows[] = {
        {"installed copy", layout.exe(), true, false, true, layout.exe()},
        {"a copy with no installation", elsewhere, false, false, true, elsewhere},
        {"a copy beside the installation", elsewhere, true, false, true, stale},
        {"autostart off", layout.exe(), true, false, false, std::nullopt},
        {"packaged", elsewhere, false, true, true, stale},
    };
    for (const auto& r : rows) {
        fake.integration.exe = r.running;
        fake.isPackaged = r.packaged;
        std::error_code ec;
        std::filesystem::remove(layout.exe(), ec);
        if (r.installExists) {
            ASSERT_TRUE(saveFileAtomic(layout.exe(), "MZ").ok());
        }
        fake.integration.autostart.reset();
        if (r.autostartOn) fake.integration.autostart = stale;
        started();
        EXPECT_EQ(fake.integration.autostart, r.after) << r.what;
    }
}

TEST_F(AppTest, MenuAutostartEntryFollowsTheRegistry) {
    started();
    // Entry 6 shows as checked whenever autostart holds any path. Choosing it clears the entry,
    // and choosing it again sets it to the running executable.
    auto entry = [this] { return app->menuEntries()[6]; };
    EXPECT_EQ(entry(), (menuEntry{"Lancer au démarrage de Windows", cmdAutostart, false, false}));
    fake.integration.autostart = dir.path() / "autre.exe";
    EXPECT_TRUE(entry().checked) << "read back, whatever the value holds";
    fake.menuChoice = cmdAutostart;
    app->showMenu();
    EXPECT_FALSE(fake.integration.autostart);
    EXPECT_FALSE(entry().checked);
    app->showMenu();
    EXPECT_EQ(fake.integration.autostart, layout.exe()) << "for the running executable";
    EXPECT_TRUE(entry().checked);
    auto menu = app->menuEntries();
    EXPECT_EQ(menu[7], (menuEntry{"Apprendre avec Kalmeo…", cmdLearn}));
    EXPECT_EQ(menu[8], (menuEntry{"Mon rythme…", cmdRhythm}));
    EXPECT_EQ(menu[9], (menuEntry{"Réglages…", cmdSettings}));

    // A packaged app sends the user to the system's startup-apps page instead.
    fake.isPackaged = true;
    EXPECT_EQ(entry(), (menuEntry{"Lancer au démarrage de Windows…", cmdAutostart}));
    int writes = fake.integration.autostartWrites;
    app->showMenu();
    EXPECT_EQ(fake.browsed, std::vector<std::string>{"ms-settings:startupapps"});
    EXPECT_EQ(fake.integration.autostartWrites, writes);
}

TEST_F(AppTest, OnePanelAtATime) {
    started();
    fake.menuChoice = cmdSettings;
    app->showMenu();
    // The server starts on the first request, and the panel opens on its address.
    ASSERT_EQ(fake.panelsOpened, std::vector<std::string>{"http://127.0.0.1:4321/jeton/"});
    // An entry while the panel is open brings it forward, on the entry's tab; a
    // request without a tab leaves the page where it is.
    fake.menuChoice = cmdLearn;
    app->showMenu();
    fake.menuChoice = cmdRhythm;
    app->showMenu();
    app->onMessage(msgOpenSettings);
    EXPECT_EQ(fake.panelsOpened.size(), 1u);
    EXPECT_EQ(fake.broughtForward, (std::vector<windowId>{fake.panelWindow, fake.panelWindow, fake.panelWindow}));
    EXPECT_EQ(fake.forwardFragments, (std::vector<std::string>{"#apprendre", "#rythme", ""}));
    fake.menuChoice = cmdLearn;
    // Closed from the page, it opens again with the same server.
    fake.windowClosed();
    app->showMenu();
    EXPECT_EQ(fake.panelsOpened.back(), "http://127.0.0.1:4321/jeton/#apprendre");
    fake.windowClosed();
    fake.menuChoice = cmdRhythm;
    app->showMenu();
    EXPECT_EQ(fake.panelsOpened.back(), "http://127.0.0.1:4321/jeton/#rythme");
    EXPECT_EQ(fake.serverStarts, 1);
    app->quit();
    // Quit asks the panel window to close.
    EXPECT_EQ(fake.closeRequests, std::vector<windowId>{fake.panelWindow});
}

TEST_F(AppTest, RequestsWhileThePanelOpensAreIgnored) {
    started();
    // While the fake's slot is claimed, openPanel and quit leave the panel alone and the server is
    // not started.
    ASSERT_TRUE(fake.slot.claim());  // a window being created
    app->openPanel("");
    app->quit();
    EXPECT_TRUE(fake.panelsOpened.empty());
    EXPECT_TRUE(fake.broughtForward.empty());
    EXPECT_TRUE(fake.closeRequests.empty()) << "nothing to close yet";
    EXPECT_EQ(fake.serverStarts, 0);
}

TEST_F(AppTest, ServerFailureIsToldAndFreesThePanel) {
    started();
    fake.serverError = "adresse déjà utilisée";
    // A server error is shown as a note and frees the panel, so the next openPanel succeeds.
    app->openPanel("");
    ASSERT_EQ(fake.notes.size(), 1u);
    EXPECT_EQ(fake.notes[0], (std::pair<std::string, std::string>{"Réglages indisponibles", "adresse déjà utilisée"}));
    fake.serverError.clear();
    app->openPanel("#apprendre");
    EXPECT_EQ(fake.panelsOpened, std::vector<std::string>{"http://127.0.0.1:4321/jeton/#apprendre"});
}

TEST_F(AppTest, SettingsHostPostsToTheWindowThread) {
    started();
    // requestTestBreak posts msgTestBreak to the window thread, and quitSoon posts msgQuit with a
    // 600 ms delay instead of closing at once.
    app->requestTestBreak();
    EXPECT_EQ(fake.posted, std::vector<appMessage>{msgTestBreak});
    app->quitSoon();
    ASSERT_EQ(fake.postedLater.size(), 1u);
    EXPECT_EQ(fake.postedLater[0], (std::pair<appMessage, duration>{msgQuit, 600ms}));
    EXPECT_FALSE(fake.closed) << "the answer leaves first";
}

TEST_F(AppTest, IconComesBackAfterTheShellRestartsAndTheTipFollows) {
    started();
    ASSERT_EQ(fake.tip, "Kalmeo · prochaine pause dans 10 min");
    // After onTaskbarCreated the icon is added again with the bare tip. The next tick sends the
    // status tip even though the status did not change.
    app->onTaskbarCreated();
    EXPECT_TRUE(fake.iconShown);
    EXPECT_EQ(fake.tip, "Kalmeo");
    t += 1s;
    app->tick();
    EXPECT_EQ(fake.tip, "Kalmeo · prochaine pause dans 10 min") << "sent again although the status did not change";
}

TEST_F(AppTest, BreakFromTheMenuGivesTheFocusBackToThePreviousWindow) {
    started();
    // The window in front when the break starts is kept in prevFg and given back the focus by
    // endBreak.
    fake.foreground = 77;  // the program the user was typing in
    fake.menuChoice = cmdBreakNow;
    app->showMenu();
    ASSERT_NE(app->runningBreak(), nullptr);
    EXPECT_EQ(app->runningBreak()->prevFg, 77u);
    app->endBreak();
    EXPECT_EQ(fake.restored, std::vector<windowId>{77});
}

}  // namespace app_test
}  // namespace kalmeo

namespace kalmeo {
namespace app_test {

// The same situations as the scheduler's, through the application: no balloon
// and no break outside the hours, and a tooltip that says when breaks resume.
TEST_F(AppTest, WorkingHours) {
    for (const auto& row : testing::hoursCases) {
        SCOPED_TRACE(row.name);
        // Each row brings its own zone, config, start clock and expected texts. The greeting and
        // tip must carry row.status.
        testing::zoneOverride local(testing::zoneOf(row));
        fake.notes.clear();
        writeConfig(testing::hoursConfig(row));
        t = testing::clockAt(row, 0s);
        started(false, true);
        ASSERT_EQ(fake.notes.size(), 1u);
        EXPECT_EQ(fake.notes[0].second, upperFirst(row.status) + ". Clique sur l'icône pour les réglages.");
        EXPECT_EQ(fake.tip, std::string("Kalmeo · ") + row.status);
        std::string firstBreak;
        // A second-by-second run: each new note or starting break must fall inside the hours when
        // they are on. The time of the first break is recorded, and the tip is checked at
        // probeAfter.
        for (duration running = 1s; running <= row.run && !app->runningBreak(); running += 1s) {
            t = testing::clockAt(row, running);
            std::size_t notes = fake.notes.size();
            app->tick();
            if (fake.notes.size() > notes || app->runningBreak()) {
                EXPECT_TRUE(!app->config().WorkHoursOn || viewHours(app->config().WorkHours, t).inside)
                    << fake.notes.back().first << " at " << testing::localText(t);
            }
            if (app->runningBreak()) firstBreak = testing::localText(t);
            if (running == row.probeAfter) {
                EXPECT_EQ(fake.tip, std::string("Kalmeo · ") + row.probe);
            }
        }
        EXPECT_EQ(firstBreak, row.firstBreak);
        app.reset();
    }
}

// Outside the hours a break still comes on demand, but it cannot be postponed
// (it would never come back), and neither can the next one from the menu.
TEST_F(AppTest, OutsideTheHoursBreaksComeOnDemandOnly) {
    writeConfig(R"({"intervalle_min_minutes": 10, "intervalle_max_minutes": 10, "metier": "autre",
                    "horaires_actifs": true})");
    // Day 5 of the default week has no range, so this time is outside the hours and entry 3 is
    // greyed.
    t = utcInstant(2026, 3, 7, 10, 0, 0);  // a Saturday
    started();
    EXPECT_TRUE(app->menuEntries()[3].greyed) << "nothing to postpone";
    fake.menuChoice = cmdBreakNow;
    app->showMenu();
    ASSERT_NE(app->runningBreak(), nullptr);
    EXPECT_FALSE(app->runningBreak()->state.canSnooze);
    EXPECT_FALSE(app->onKey(true, 'R') && app->runningBreak()->state.snoozedAt.isSet());
    animateFor(6min);
    EXPECT_EQ(app->runningBreak(), nullptr);
    EXPECT_EQ(fake.tip, "Kalmeo · hors de tes horaires · reprise lundi à 8 h 00");
    app->onMessage(msgTestBreak);
    EXPECT_NE(app->runningBreak(), nullptr) << "the demonstration too";
    app->endBreak();

    // Eight minutes before 18:00, a postponed break would fall past the end of the hours, so
    // postponing is refused.
    t = utcInstant(2026, 3, 6, 17, 52, 0);  // Friday, 8 minutes before the end of the hours
    started();
    app->startBreak(5min);
    EXPECT_FALSE(app->runningBreak()->state.canSnooze) << "postponed, it would fall after 18:00";
}

}  // namespace app_test
}  // namespace kalmeo

namespace kalmeo {
namespace app_test {

// Which chimes a break asks for, by how it ends and by the two settings. Only a
// break that runs its time rings at the end: whoever ends it otherwise is at
// the screen, and a break counted by absence has no screen at all.
TEST_F(AppTest, ChimesByEndingAndSettings) {
    // Each ending runs against each of four chime settings. The setting's member pointer picks
    // which of the ending's four expected lists applies.
    struct ending {
        const char* name;
        const char* config;  // besides the chime settings
        std::function<void()> play;
        // Sounds asked for with the defaults (end on, start off), with both off,
        // with both on, with the start only.
        std::vector<std::string> byDefault, none, both, startOnly;
    };
    using sounds = std::vector<std::string>;
    auto scheduled = [this] {
        tickFor(11min);
        ASSERT_NE(app->runningBreak(), nullptr);
    };
    // Presses Escape every 30 ms, advancing t in the loop header after each press and frame.
    auto holdEscape = [this](duration d) {
        for (instant end = t + d; t < end && app->runningBreak(); t += 30ms) {
            app->onKey(true, 27);
            app->animate();
        }
    };
    // Answers correctly whenever a question is asked, for up to 20 rounds of 5 s. With quiz set to
    // passer, winning the quiz ends the break.
    auto winQuiz = [this] {
        for (int i = 0; i < 20 && app->runningBreak(); ++i) {
            const auto& quiz = app->runningBreak()->state.quiz;
            if (quiz && quiz->asking()) app->onKey(true, '1' + quiz->cur->answer);
            animateFor(5s);
        }
    };
    const ending rows[] = {
        {"on its own", "", [&] { scheduled(); animateFor(6min); },
         {"fin"}, {}, {"debut", "fin"}, {"debut"}},
        {"Escape", "", [&] { scheduled(); animateFor(1min); holdEscape(3s); animateFor(1s); },
         {}, {}, {"debut"}, {"debut"}},
        {"emergency exit", R"(, "autoriser_passer": false)",
         [&] { scheduled(); animateFor(1min); holdEscape(11s); animateFor(1s); },
         {}, {}, {"debut"}, {"debut"}},
        {"R", "", [&] { scheduled(); animateFor(1min); app->onKey(true, 'R'); animateFor(1s); },
         {}, {}, {"debut"}, {"debut"}},
        {"quiz won", R"(, "quiz": "passer")", [&] { scheduled(); winQuiz(); },
         {}, {}, {"debut"}, {"debut"}},
        {"absence", "", [this] { fake.idle = 6min; tickFor(15min); },
         {}, {}, {}, {}},
        {"demonstration", "", [this] { app->onMessage(msgTestBreak); animateFor(20s); },
         {"fin"}, {}, {"debut", "fin"}, {"debut"}},
        {"quit during the break", "", [&] { scheduled(); animateFor(1min); app->quit(); },
         {}, {}, {"debut"}, {"debut"}},
    };
    struct setting {
        const char* json;
        sounds ending::*expected;
    };
    const setting settings[] = {{"", &ending::byDefault},
                                {R"(, "son_fin": false, "son_debut": false)", &ending::none},
                                {R"(, "son_fin": true, "son_debut": true)", &ending::both},
                                {R"(, "son_fin": false, "son_debut": true)", &ending::startOnly}};
    for (const ending& e : rows) {
        for (const setting& s : settings) {
            SCOPED_TRACE(std::string(e.name) + s.json);
            fake.played.clear();
            fake.idle = 0s;
            // The row's extra keys and the chime settings are appended before the closing brace,
            // each starting with a comma.
            writeConfig(std::string(R"({"intervalle_min_minutes": 10, "intervalle_max_minutes": 10, "metier": "autre")") +
                        e.config + s.json + "}");
            started();
            e.play();
            EXPECT_EQ(app->runningBreak(), nullptr) << "the break is over";
            EXPECT_EQ(fake.played, e.*s.expected);
        }
    }
}

TEST_F(AppTest, TheStartChimeComesWithTheScreenNotWithoutIt) {
    writeConfig(R"({"intervalle_min_minutes": 10, "intervalle_max_minutes": 10, "metier": "autre", "son_debut": true})");
    started();
    // The start chime plays only once overlay windows exist: none when creation fails, one on the
    // next attempt.
    fake.failOverlays = 1;
    app->startBreak(5min);
    EXPECT_EQ(app->runningBreak(), nullptr);
    EXPECT_TRUE(fake.played.empty()) << "no window could be made";
    app->startBreak(5min);
    EXPECT_EQ(fake.played, std::vector<std::string>{"debut"});
}

}  // namespace app_test
}  // namespace kalmeo
