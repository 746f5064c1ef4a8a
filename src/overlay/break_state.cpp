/*
 * Implements the clock-driven life of one break: its creation with a fixed stage plan, the Escape
 * hold with key-repeat filtering, snoozing, the quiz's start and answers, and the per-frame step.
 * escPress, escRelease and requestSnooze only record instants. step, called each frame, settles a
 * pending release, advances the quiz, chooses an ending once and turns the phase into an opacity.
 */
#include "overlay/break_state.hpp"

#include <algorithm>

#include "content/daylight.hpp"

namespace kalmeo {

namespace {
constexpr duration fadeInLength = 600ms;
constexpr duration fadeOutLength = 450ms;
constexpr duration releaseConfirmation = 80ms;
// After end, the break keeps showing this long before timeUp starts the fade-out.
constexpr duration farewell = 1500ms;
}  // namespace

breakState newBreakState(instant now, duration length, Card card, const audience& who) {
    breakState b;
    b.start = now;
    b.end = now + length;
    b.card = std::move(card);
    b.phase = fadingIn;
    b.phaseStart = now;
    b.who = who;
    b.daytime = isDaytime(now, who);
    b.stagePlan = stagePlanFor(b.start, b.end);
    return b;
}

double progress(duration elapsed, duration total) {
    // Example: 300 ms into the 600 ms fade-in gives 0.5; a negative elapsed clamps to 0.
    double p = static_cast<double>(elapsed.count()) / static_cast<double>(total.count());
    return std::clamp(p, 0.0, 1.0);
}

void breakState::escPress(instant now) {
    // A release followed this quickly by a press is key repeat, not a real release.
    if (escUpAt.isSet() && now - escUpAt < releaseConfirmation) {
        escUpAt = instant();
        return;
    }
    // Only the first press of a hold sets escDownAt, so repeated presses do not restart the hold.
    escUpAt = instant();
    if (!escDownAt.isSet()) escDownAt = now;
}

bool breakState::requestSnooze(instant now) {
    // A break can be snoozed once, and not while fading out or after its end.
    if (!canSnooze || snoozedAt.isSet() || phase == fadingOut || now >= end) return false;
    snoozedAt = now;
    return true;
}

stepResult breakState::step(instant now, bool allowSkip) {
    // A release counts only when no press came within releaseConfirmation; only then is the hold
    // dropped.
    if (escUpAt.isSet() && now - escUpAt >= releaseConfirmation) {
        escDownAt = instant();
        escUpAt = instant();
    }
    advanceQuiz(now);
    // The ending is chosen once: after the fade-out begins, no input changes it.
    if (phase != fadingOut) {
        bool escaped = escDownAt.isSet() && now - escDownAt >= escapeHold(allowSkip);
        bool won = quiz && quiz->skipAt.isSet() && now >= quiz->skipAt;
        bool timeUp = now >= end + farewell;
        // A break whose time is up was taken, whatever key is held at that moment.
        if (snoozedAt.isSet()) ending = breakEnding::postponed;
        else if (timeUp) ending = breakEnding::timeUp;
        else if (won) ending = breakEnding::quizWon;
        else if (escaped) ending = allowSkip ? breakEnding::skipped : breakEnding::emergency;
        if (ending != breakEnding::none) {
            phase = fadingOut;
            phaseStart = now;
        }
    }
    switch (phase) {
        case fadingIn: {
            // Cubic ease-out: at p = 0.5, q³ = 0.125, so opacity = 0.965 × 0.875 ≈ 0.844.
            double p = progress(now - phaseStart, fadeInLength);
            if (p >= 1) phase = showing;
            double q = 1 - p;
            return {false, fullOpacity * (1 - q * q * q)};
        }
        case showing:
            return {false, fullOpacity};
        case fadingOut:
        default: {
            double p = progress(now - phaseStart, fadeOutLength);
            // Quadratic ease-in to 0, done after 450 ms; at p = 0.5 opacity is 0.965 × 0.75 ≈
            // 0.724.
            return {p >= 1, fullOpacity * (1 - p * p)};
        }
    }
}

void breakState::startQuiz(const std::string& mode, questionSource next) {
    // Any other mode, or no source, leaves quiz empty, so the break shows its card.
    if ((mode != "pause" && mode != "passer") || !next) return;
    std::optional<Question> first = next();
    if (!first) return;
    auto session = std::make_shared<quizSession>();
    session->mode = mode;
    session->who = who;
    session->next = std::move(next);
    // The first question counts as shown from the break's start.
    session->show(start, *first);
    quiz = std::move(session);
}

bool breakState::answer(int choice, instant now) {
    // Answers are refused once the fade-out begins or the time is up.
    if (!quiz || phase == fadingOut || now >= end) return false;
    return quiz->answer(choice, now);
}

void breakState::advanceQuiz(instant now) {
    if (quiz) quiz->advance(now, end);
}

}  // namespace kalmeo
