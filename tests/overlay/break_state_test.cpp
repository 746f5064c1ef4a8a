/*
 * Tests the break overlay's state: newBreakState builds it, step advances it through fadingIn,
 * showing and fadingOut to done and returns the opacity, escPress and escRelease track an Escape
 * hold, and requestSnooze ends it early. Every test passes explicit instants, so each timing is
 * checked to the millisecond. When the fade-out begins, ending records what closed the break.
 */
#include <gtest/gtest.h>

#include <functional>

#include "overlay/break_state.hpp"
#include "test_support.hpp"

namespace kalmeo {
namespace break_state_test {

// A fixed UTC start, so every expected time is an offset from it.
const instant t0 = utcInstant(2026, 5, 4, 10, 0, 0);

breakState fiveMinuteBreak() {
    breakState b = newBreakState(t0, 5min, Card{"mouvement", "Bois un grand verre d'eau.", ""});
    // Snoozing starts allowed here; the "not allowed" snooze row turns it off.
    b.canSnooze = true;
    return b;
}

// Steps every 16 ms until the break is done and gives the time of the first fade-out frame.
instant fadeOutStart(breakState& b, instant from, bool allowSkip) {
    // The one-hour bound stops a break that never fades out, and the default instant returned then
    // matches no expected time.
    for (instant t = from; t < from + 1h; t += 16ms) {
        b.step(t, allowSkip);
        if (b.phase == fadingOut) return t;
    }
    return instant();
}

TEST(BreakState, FadeInCurve) {
    breakState b = fiveMinuteBreak();
    EXPECT_EQ(b.start, t0);
    EXPECT_EQ(b.end, t0 + 5min);
    EXPECT_DOUBLE_EQ(b.step(t0, true).opacity, 0);
    // Halfway through the 600 ms fade-in the opacity is the 0.965 peak times 1 − 0.125.
    EXPECT_NEAR(b.step(t0 + 300ms, true).opacity, 0.965 * (1 - 0.125), 1e-12);
    EXPECT_EQ(b.phase, fadingIn);
    // At 600 ms the fade-in is over: the peak is reached and the phase becomes showing.
    EXPECT_DOUBLE_EQ(b.step(t0 + 600ms, true).opacity, 0.965);
    EXPECT_EQ(b.phase, showing);
    EXPECT_DOUBLE_EQ(b.step(t0 + 2min, true).opacity, 0.965);
}

TEST(BreakState, EndsOneAndAHalfSecondsAfterTimeUpThenFadesOut) {
    breakState b = fiveMinuteBreak();
    // Stepping once at one second leaves the fade-in before the end is tested.
    b.step(t0 + 1s, true);
    EXPECT_FALSE(b.step(t0 + 5min + 1499ms, true).done);
    EXPECT_EQ(b.phase, showing);
    // The fade-out begins exactly 1500 ms after the end; at 1499 ms the break is still showing.
    instant fade = t0 + 5min + 1500ms;
    EXPECT_FALSE(b.step(fade, true).done);
    EXPECT_EQ(b.phase, fadingOut);
    // The fade-out lasts 450 ms; at its midpoint, 225 ms, the opacity is 0.965 × 0.75.
    EXPECT_NEAR(b.step(fade + 225ms, true).opacity, 0.965 * 0.75, 1e-12);
    EXPECT_FALSE(b.step(fade + 449ms, true).done);
    stepResult last = b.step(fade + 450ms, true);
    EXPECT_TRUE(last.done);
    EXPECT_DOUBLE_EQ(last.opacity, 0);
}

TEST(BreakState, ZeroLengthBreakStillShowsItsFarewell) {
    // Even with zero length and an empty card, the 1.5 s farewell is still counted from the start.
    breakState b = newBreakState(t0, 0ns, Card{});
    b.step(t0 + 1499ms, true);
    EXPECT_EQ(b.phase, showing);
    b.step(t0 + 1500ms, true);
    EXPECT_EQ(b.phase, fadingOut);
}

TEST(BreakState, EscapeHoldLengthDependsOnSkipping) {
    struct row { bool allowSkip; duration hold; };
    for (auto r : {row{true, 2s}, row{false, 10s}}) {
        breakState b = fiveMinuteBreak();
        instant t = t0 + 10s;
        b.escPress(t);
        // Auto-repeat key-downs do not move the start of the hold.
        for (duration d = 30ms; d < r.hold; d += 30ms) b.escPress(t + d);
        EXPECT_EQ(b.escDownAt, t);
        // Both holds divide evenly into 16 ms steps (125 and 625 steps), so the first fading step
        // falls exactly at t + hold.
        EXPECT_EQ(fadeOutStart(b, t, r.allowSkip), t + r.hold)
            << "allowSkip " << r.allowSkip;
    }
}

TEST(BreakState, ReleaseCountsOnlyAfterEightyMilliseconds) {
    // Ten seconds in, the fade-in is long over.
    instant t = t0 + 10s;
    {
        breakState b = fiveMinuteBreak();
        b.escPress(t);
        b.escRelease(t + 1s);
        // Only 40 ms after the release, it is not yet confirmed, so the re-press 50 ms after it
        // keeps the hold that began at t, and at t + 2 s the 2 s hold is complete.
        b.step(t + 1s + 40ms, true);
        b.escPress(t + 1050ms);
        EXPECT_EQ(b.escDownAt, t) << "a quick re-press keeps the hold";
        EXPECT_FALSE(b.escUpAt.isSet());
        b.step(t + 2s, true);
        EXPECT_EQ(b.phase, fadingOut);
    }
    {
        breakState b = fiveMinuteBreak();
        b.escPress(t);
        b.escRelease(t + 1s);
        // Stepping 80 ms after the release confirms it, so the press at 1100 ms starts a new hold:
        // at 3 s it has lasted 1.9 s, and at 3100 ms it reaches 2 s.
        b.step(t + 1080ms, true);
        EXPECT_FALSE(b.holdingEsc()) << "the release is confirmed";
        b.escPress(t + 1100ms);
        EXPECT_EQ(b.escDownAt, t + 1100ms);
        b.step(t + 3s, true);
        EXPECT_NE(b.phase, fadingOut);
        b.step(t + 3100ms, true);
        EXPECT_EQ(b.phase, fadingOut);
    }
}

TEST(BreakState, ReleaseWithoutHoldIsClearedByTheNextStep) {
    breakState b = fiveMinuteBreak();
    b.escRelease(t0 + 1s);
    b.step(t0 + 1100ms, true);
    EXPECT_FALSE(b.escUpAt.isSet());
    EXPECT_FALSE(b.holdingEsc());
}

TEST(BreakState, SnoozeRules) {
    struct row {
        const char* name;
        void (*prepare)(breakState&);
        duration at;
        bool accepted;
    };
    // "after the end" asks exactly at the 5 min end and is refused; "during the fade-out" steps
    // past 5 min + 1.5 s first, so even a request for one minute in is refused.
    const row rows[] = {
        {"accepted", [](breakState&) {}, 1min, true},
        {"not allowed", [](breakState& b) { b.canSnooze = false; }, 1min, false},
        {"after the end", [](breakState&) {}, 5min, false},
        {"twice", [](breakState& b) { b.requestSnooze(t0 + 10s); }, 1min, false},
        {"during the fade-out", [](breakState& b) { b.step(t0 + 5min + 2s, true); }, 1min, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        breakState b = fiveMinuteBreak();
        r.prepare(b);
        // A refused request must leave snoozedAt as it was.
        instant before = b.snoozedAt;
        EXPECT_EQ(b.requestSnooze(t0 + r.at), r.accepted);
        EXPECT_EQ(b.snoozedAt, r.accepted ? t0 + r.at : before);
    }
}

TEST(BreakState, AcceptedSnoozeFadesOutAtTheNextStep) {
    breakState b = fiveMinuteBreak();
    b.step(t0 + 1s, true);
    ASSERT_TRUE(b.requestSnooze(t0 + 30s));
    b.step(t0 + 30s + 16ms, true);
    EXPECT_EQ(b.phase, fadingOut);
    // The fade-out starts at the step that sees the snooze, not at the request's time.
    EXPECT_EQ(b.phaseStart, t0 + 30s + 16ms);
}

// What ended the break is known once the fade-out begins, and only then.
TEST(BreakState, RemembersWhatEndedIt) {
    struct row {
        const char* name;
        bool allowSkip;
        std::function<void(breakState&)> act;  // at one minute into the break
        breakEnding ending;
    };
    const row rows[] = {
        {"time up", true, [](breakState&) {}, breakEnding::timeUp},
        {"Escape", true, [](breakState& b) { b.escPress(t0 + 1min); }, breakEnding::skipped},
        {"Escape without skipping", false, [](breakState& b) { b.escPress(t0 + 1min); }, breakEnding::emergency},
        {"R", true, [](breakState& b) { b.requestSnooze(t0 + 1min); }, breakEnding::postponed},
        // Time up and Escape held long enough at the same frame: the break was taken.
        {"Escape held as time runs out", true, [](breakState& b) { b.escPress(t0 + 5min - 500ms); },
         breakEnding::timeUp},
        {"challenge won", true,
         [](breakState& b) {
             // A skip time two minutes in makes the stepping loop end the break as a won
             // challenge.
             b.quiz = std::make_shared<quizSession>();
             b.quiz->skipAt = t0 + 2min;
         },
         breakEnding::quizWon},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        breakState b = fiveMinuteBreak();
        b.step(t0 + 30s, r.allowSkip);
        r.act(b);
        EXPECT_EQ(b.ending, breakEnding::none);
        // Escape pressed at 4 min 59.5 s completes its 2 s hold at 5 min 1.5 s, the same frame on
        // which time up begins the fade-out, and time up is recorded.
        fadeOutStart(b, t0 + 1min, r.allowSkip);
        EXPECT_EQ(b.ending, r.ending);
    }
}

TEST(BreakState, ProgressIsClamped) {
    // Elapsed over total, clamped: −1 s gives 0 and 20 s gives 1.
    EXPECT_DOUBLE_EQ(progress(-1s, 10s), 0);
    EXPECT_DOUBLE_EQ(progress(5s, 10s), 0.5);
    EXPECT_DOUBLE_EQ(progress(20s, 10s), 1);
}

TEST(BreakState, DayOrNightIsDecidedAtTheStart) {
    // With the zone pinned to offset 0, local noon gives day and 22:00 gives night.
    testing::zoneOverride zone(0);
    testing::detectedCountryOverride none("");
    EXPECT_TRUE(newBreakState(localInstant(2026, 5, 4, 12, 0), 5min, Card{}).daytime);
    EXPECT_FALSE(newBreakState(localInstant(2026, 5, 4, 22, 0), 5min, Card{}).daytime);
}

}  // namespace break_state_test
}  // namespace kalmeo
