/*
 * Drives a Scheduler on a simulated clock that starts at t0 and advances one tick per second,
 * recording each action other than nothing. timing fixes the interval and warning lead so due
 * times are exact, and started reschedules from t0. The tests then cover interval draws, clamping
 * of extreme settings, warnings, snoozes, absences, sleep gaps, meetings, suspensions,
 * configuration changes, status lines, working hours and duration text.
 */
#include <gtest/gtest.h>

#include <functional>

#include "scheduling/scheduler.hpp"
#include "scheduling/work_hours_cases.hpp"
#include "test_support.hpp"

namespace kalmeo {
namespace scheduler_test {

// 2 March 2026 is a Monday, which the working-hours table also relies on.
const instant t0 = utcInstant(2026, 3, 2, 9, 0, 0);

struct event {
    duration at;  // since t0
    tickResult result;
    // The defaulted comparison lets whole vectors of events be compared in one EXPECT_EQ.
    bool operator==(const event&) const = default;
};

// Lets gtest print a mismatched event as seconds, action and length.
std::ostream& operator<<(std::ostream& os, const event& e) {
    return os << "{" << toSeconds(e.at) << " s: action " << e.result.action << ", " << toSeconds(e.result.length)
              << " s}";
}

Config timing(double minutes, double warnSeconds) {
    Config c = sanitized(defaultConfig());
    // Setting min and max to the same value makes the draw fixed: timing(10, 60) puts the break at
    // t0 + 10 min and its warning at 9 min.
    c.IntervalMin = c.IntervalMax = minutes;
    c.WarnSeconds = warnSeconds;
    c.NaturalPause = false;  // due breaks start on the tick they fall due (the wait for a lull is tested with the app)
    return c;
}

Scheduler started(Config c) {
    Scheduler s;
    s.cfg = std::move(c);
    s.reschedule(t0);
    // The cycle is drawn from t0, so every offset in the tests is measured from there.
    return s;
}

// Ticks once a second over [from, to] and records every answer other than "nothing".
std::vector<event> ticks(Scheduler& s, duration from, duration to,
                         std::function<duration(duration)> idle = nullptr) {
    std::vector<event> out;
    // The range is inclusive of to; without an idle function each tick reports zero idle time.
    for (duration at = from; at <= to; at += 1s) {
        tickResult r = s.tick(t0 + at, idle ? idle(at) : 0ns);
        if (r.action != actNothing) out.push_back({at, r});
    }
    return out;
}

TEST(Scheduler, CycleStartFallsWithinTheInterval) {
    Scheduler s;
    s.cfg = sanitized(defaultConfig());
    for (int i = 0; i < 100; ++i) {
        s.reschedule(t0);
        // Each of 100 draws from the default configuration must fall between 30 and 60 minutes
        // after the cycle start.
        ASSERT_GE(s.next - t0, 30min);
        ASSERT_LE(s.next - t0, 60min);
    }
}

// Whatever a hand-edited file or a submitted form holds, the schedule, the status
// line and the break keep lengths a person can live with.
TEST(Scheduler, ExtremeConfigurationValuesStaySane) {
    struct row {
        const char* json;
        duration earliest, latest;  // of the next break after the cycle start
        duration breakLength;
    };
    // Intervals are capped at 24 h, break lengths at 120 min, and small values such as 0.2 min,
    // which gives a 12 s break, are kept.
    const row rows[] = {
        {R"({"intervalle_min_minutes": 1.6e8, "intervalle_max_minutes": 1.6e8})", 24h, 24h, 5min},
        {R"({"intervalle_min_minutes": 1e300, "intervalle_max_minutes": 1e308})", 24h, 24h, 5min},
        {R"({"intervalle_min_minutes": 2, "intervalle_max_minutes": 1e20})", 2min, 24h, 5min},
        {R"({"duree_pause_minutes": 2e8})", 30min, 60min, 120min},
        {R"({"duree_pause_minutes": 0.2})", 30min, 60min, 12s},
        {R"({"avertissement_secondes": 1e11})", 30min, 60min, 5min},
        {R"({"avertissement_secondes": 1e300, "duree_pause_minutes": 1e300, "intervalle_min_minutes": 1e300})", 24h,
         24h, 120min},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.json);
        auto decoded = decodeConfig(r.json);
        ASSERT_TRUE(decoded.ok());
        Config c = sanitized(*decoded);
        c.NaturalPause = false;  // the ticks below report no idle time: the break must not wait for a lull
        Scheduler s = started(c);
        EXPECT_GE(s.next - t0, r.earliest);
        EXPECT_LE(s.next - t0, r.latest);

        std::string status = s.status(t0, false);
        ASSERT_TRUE(status.starts_with("prochaine pause dans ")) << status;
        if (r.earliest >= 1min) {
            // std::stol reads only the leading digits, so "10 min" gives 10.
            long minutes = std::stol(status.substr(std::string("prochaine pause dans ").size()));
            EXPECT_GE(minutes, r.earliest / 1min);
            EXPECT_LE(minutes, r.latest / 1min);
        }

        // At most one warning, never before the cycle started, then the break.
        std::vector<event> seen;
        const duration due = s.next - t0;
        // Samples the cycle start, the midpoint, one second before the due time, and the due time.
        for (duration at : {duration(0s), due / 2, due - 1s, due}) {
            // Without this, the jump between samples would look like a sleep gap, and the cycle
            // would restart instead of starting the break.
            s.lastTick = t0 + at - 1s;  // ticking all along: no gap
            tickResult res = s.tick(t0 + at, 0ns);
            if (res.action != actNothing) seen.push_back({at, res});
        }
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().result.action, actStart);
        EXPECT_EQ(seen.back().at, s.next - t0);
        EXPECT_EQ(seen.back().result.length, r.breakLength);
        for (const event& e : seen) {
            if (e.result.action == actWarn) {
                // However large the configured lead, a warning never reports more than an hour.
                EXPECT_LE(e.result.length, 3600s);
            }
        }
    }
}

TEST(Scheduler, WarningLeadScenarios) {
    struct row {
        const char* name;
        double minutes, warnSeconds;
        std::vector<event> expected;
    };
    // 90.5 s before 10 min is 8:29.5; the first whole-second tick after that is 8:30, which
    // reports 90 s left. A lead longer than the interval warns at the cycle start with the full 5
    // min.
    const row rows[] = {
        {"lead of 60 s", 10, 60, {{9min, {actWarn, 60s}}, {10min, {actStart, 5min}}}},
        {"no warning", 10, 0, {{10min, {actStart, 5min}}}},
        {"lead longer than the interval", 5, 600, {{0s, {actWarn, 5min}}, {5min, {actStart, 5min}}}},
        {"lead of 90.5 s", 10, 90.5, {{8min + 30s, {actWarn, 90s}}, {10min, {actStart, 5min}}}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Scheduler s = started(timing(r.minutes, r.warnSeconds));
        EXPECT_EQ(ticks(s, 0s, fromMinutes(r.minutes)), r.expected);
    }
}

TEST(Scheduler, SnoozeMovesTheBreakFiveMinutesOncePerCycle) {
    Scheduler s = started(timing(10, 60));
    // While the due time is still ahead, snoozing adds 5 minutes to it: 10 + 5 = 15.
    s.snooze(t0 + 8min);  // two minutes left
    EXPECT_EQ(s.next, t0 + 15min);
    EXPECT_FALSE(s.canSnooze());
    s.snooze(t0 + 9min);
    EXPECT_EQ(s.next, t0 + 15min) << "a second snooze does nothing";
    // The warning is given again a full lead before the new time.
    EXPECT_EQ(ticks(s, 8min + 1s, 15min), (std::vector<event>{{14min, {actWarn, 60s}}, {15min, {actStart, 5min}}}));
    // A fresh cycle makes the snooze available again.
    s.reschedule(t0 + 20min);
    EXPECT_TRUE(s.canSnooze());
}

TEST(Scheduler, SnoozeDuringTheBreakCountsFromNow) {
    Scheduler s = started(timing(10, 60));
    s.snooze(t0 + 12min);
    // Once the due time has passed, the 5 minutes count from the moment of the snooze: 12 + 5 =
    // 17.
    EXPECT_EQ(s.next, t0 + 17min);
}

// "Kalmeo revient dans 5 minutes" holds for every break, even one taken before it was due.
TEST(Scheduler, BreakPostponedWithRComesBackFiveMinutesAfterItEnds) {
    struct row {
        const char* name;
        duration ends;
    } rows[] = {{"break that came when due", 15min}, {"break taken from the menu, 2 min before it was due", 8min}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Scheduler s = started(timing(10, 60));
        // Passing true postpones the break: the next one comes 5 minutes after this one ends, and
        // the snooze is used up.
        s.breakOver(t0 + r.ends, true);
        EXPECT_EQ(s.next, t0 + r.ends + 5min);
        EXPECT_FALSE(s.canSnooze());
    }
}

TEST(Scheduler, SnoozeWithALeadAsLongAsThePostponementIsNotWarnedAgain) {
    Scheduler s = started(timing(10, 300));
    // With a 300 s lead on a 10 min interval, the warning comes at 5 min.
    EXPECT_EQ(ticks(s, 0s, 5min), (std::vector<event>{{5min, {actWarn, 5min}}}));
    s.snooze(t0 + 5min + 10s);
    // The snooze moves the break to 15 min, yet no second warning follows, although its lead would
    // fall at 10 min.
    EXPECT_EQ(ticks(s, 5min + 11s, 15min), (std::vector<event>{{15min, {actStart, 5min}}}));
}

TEST(Scheduler, DemonstrationCannotBeSnoozed) {
    Scheduler s = started(timing(10, 60));
    s.testPending = true;
    s.next = t0 + 3s;
    // The snooze is refused while a demonstration is pending.
    s.snooze(t0);
    EXPECT_EQ(s.next, t0 + 3s);
    // Idle time and meetings play no part.
    s.busy = [] { return true; };
    // Neither a meeting nor an hour of idle time stops the demonstration: it starts at 3 s with a
    // 12 s break.
    EXPECT_EQ(ticks(s, 0s, 3s, [](duration) { return 1h; }), (std::vector<event>{{3s, {actStart, 12s, true}}}));
    EXPECT_FALSE(s.testPending);
}

TEST(Scheduler, AbsenceAsLongAsABreakRestartsTheCycle) {
    Scheduler s = started(timing(10, 60));
    // Idle time grows from 5 min at 2 min onward, reaching the break length throughout that span,
    // then drops to zero at 20 min.
    auto away = [](duration at) { return at >= 2min && at < 20min ? at - 2min + 5min : 0ns; };
    EXPECT_EQ(ticks(s, 0s, 20min, away), std::vector<event>{}) << "the due break is dropped";
    // The last draw happens at 19:59, so the next break is 10 minutes after that.
    EXPECT_EQ(s.next, t0 + 19min + 59s + 10min) << "drawn afresh at every tick of the absence";
    EXPECT_TRUE(s.tick(t0 + 20min + 1s, 5min).absence) << "told, so that the absence counts as a break";
    // The absence flag needs idle time of at least the break length; 4:59 is not enough.
    EXPECT_FALSE(s.tick(t0 + 20min + 2s, 5min - 1s).absence);
}

TEST(Scheduler, SleepGapRestartsTheCycleWithoutABreak) {
    Scheduler s = started(timing(10, 60));
    EXPECT_TRUE(ticks(s, 0s, 8min).empty());
    // Three minutes without a tick, now past the due time.
    EXPECT_EQ(s.tick(t0 + 11min, 0ns), tickResult{});
    // The three-minute gap from 8 to 11 min skips the break that was due at 10, and a new cycle
    // starts from the tick at 11: 11 + 10 = 21.
    EXPECT_EQ(s.next, t0 + 21min);
}

TEST(Scheduler, MeetingHoldsTheBreakAtMostThirtyMinutes) {
    Scheduler s = started(timing(10, 0));
    s.busy = [] { return true; };
    EXPECT_EQ(ticks(s, 0s, 40min),
              (std::vector<event>{{10min, {actHold, 0ns}}, {40min, {actStart, 5min}}}));
    EXPECT_EQ(s.status(t0 + 20min, false), "pause dès la fin de ta réunion");
}

TEST(Scheduler, BreakFollowsOneMinuteAfterTheMeeting) {
    Scheduler s = started(timing(10, 0));
    bool meeting = true;
    s.busy = [&] { return meeting; };
    std::vector<event> seen;
    for (duration at = 0s; at <= 11min + 10s; at += 1s) {
        meeting = at <= 10min + 10s;
        tickResult r = s.tick(t0 + at, 0ns);
        if (r.action != actNothing) seen.push_back({at, r});
    }
    // The last busy tick is 10:10, and the break starts one minute later at 11:10.
    EXPECT_EQ(seen, (std::vector<event>{{10min, {actHold, 0ns}}, {11min + 10s, {actStart, 5min}}}));
}

TEST(Scheduler, MeetingModeOffNeverAsksTheDetector) {
    Config c = timing(10, 0);
    c.Meeting = false;
    Scheduler s = started(c);
    int asked = 0;
    // Counts calls to the detector, so any call would show.
    s.busy = [&] { return ++asked > 0; };
    EXPECT_EQ(ticks(s, 0s, 10min), (std::vector<event>{{10min, {actStart, 5min}}}));
    EXPECT_EQ(asked, 0);
}

TEST(Scheduler, SuspensionUntilAGivenTime) {
    // A fixed UTC+1 zone, so 14:05 in the status is local time.
    testing::zoneOverride zone(3600);
    Scheduler s = started(timing(10, 60));
    instant noon = localInstant(2026, 3, 2, 13, 5);
    s.pausedUntil = localInstant(2026, 3, 2, 14, 5);
    EXPECT_EQ(s.status(noon, false), "suspendu jusqu'à 14:05");
    for (duration d = 0s; d < 1h; d += 1s) ASSERT_EQ(s.tick(noon + d, 0ns), tickResult{});
    // The tick at the end time clears the suspension but starts nothing; the new cycle is drawn
    // from that moment.
    EXPECT_EQ(s.tick(noon + 1h, 0ns), tickResult{});
    EXPECT_FALSE(s.pausedUntil.isSet());
    EXPECT_EQ(s.next, noon + 1h + 10min);
}

TEST(Scheduler, ConfigChangeKeepsNextUnlessTimingChanges) {
    Scheduler s = started(timing(10, 60));
    instant before = s.next;
    Config longer = timing(10, 60);
    longer.BreakMinutes = 8;
    // Changing only the break length keeps the drawn time.
    s.setConfig(t0 + 1min, longer);
    EXPECT_EQ(s.next, before);
    EXPECT_EQ(s.cfg.BreakMinutes, 8);
    s.setConfig(t0 + 1min, timing(20, 60));
    // A new interval is drawn from the moment of the change: 1 + 20 = 21 min.
    EXPECT_EQ(s.next, t0 + 21min);
    s.pausedUntil = t0 + 2h;
    s.setConfig(t0 + 2min, timing(30, 60));
    EXPECT_EQ(s.next, t0 + 21min) << "a suspension keeps the schedule";
}

TEST(Scheduler, StatusLines) {
    // Status lines: a break in progress, whole minutes, and seconds once less than a minute is
    // left.
    Scheduler s = started(timing(10, 60));
    EXPECT_EQ(s.status(t0, true), "pause en cours");
    EXPECT_EQ(s.status(t0, false), "prochaine pause dans 10 min");
    EXPECT_EQ(s.status(t0 + 9min + 15s, false), "prochaine pause dans 45 s");
}

// No warning and no break outside the working hours, a fresh interval when they
// begin again, and a status line that says when.
TEST(Scheduler, WorkingHours) {
    // Each row sets its zone and configuration and starts the cycle at the row's local start. It
    // then ticks once a second until the first break or the end of the run, following clockAt,
    // which may jump back when the clock is set by hand.
    for (const auto& row : testing::hoursCases) {
        SCOPED_TRACE(row.name);
        testing::zoneOverride zone(testing::zoneOf(row));
        auto decoded = decodeConfig(testing::hoursConfig(row));
        ASSERT_TRUE(decoded.ok()) << decoded.message();
        Scheduler s;
        s.cfg = sanitized(*decoded);
        instant t = testing::clockAt(row, 0s);
        s.reschedule(t);
        EXPECT_EQ(s.status(t, false), row.status);
        std::string firstBreak;
        for (duration running = 1s; running <= row.run && firstBreak.empty(); running += 1s) {
            t = testing::clockAt(row, running);
            tickResult r = s.tick(t, 0ns);
            if (r.action != actNothing) {
                EXPECT_FALSE(s.outsideHours(t)) << "action " << r.action << " at " << testing::localText(t);
                // Any action must also leave the next due time inside the working hours.
                EXPECT_TRUE(!s.cfg.WorkHoursOn || viewHours(s.cfg.WorkHours, s.next).inside);
            }
            if (r.action == actStart) firstBreak = testing::localText(t);
            if (running == row.probeAfter) {
                EXPECT_EQ(s.status(t, false), row.probe) << testing::localText(t);
            }
        }
        EXPECT_EQ(firstBreak, row.firstBreak);
    }
}

TEST(Scheduler, HumanDuration) {
    struct row { duration d; const char* text; };
    // Under a minute, seconds are rounded up, so 59.2 s shows 60 s rather than 1 min. From a
    // minute on, minutes are rounded half up: 89 s is 1 min and 90 s is 2. Hours are never used,
    // and a negative duration shows 0 s.
    for (auto r : {row{45s, "45 s"}, row{duration(59'200'000'000), "60 s"}, row{30s + 1ns, "31 s"}, row{60s, "1 min"},
                   row{89s, "1 min"}, row{90s, "2 min"}, row{3600s, "60 min"}, row{-5s, "0 s"}, row{0s, "0 s"}}) {
        EXPECT_EQ(humanDuration(r.d), r.text) << r.d.count();
    }
}

}  // namespace scheduler_test
}  // namespace kalmeo
