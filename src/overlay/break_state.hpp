#pragma once
// The platform-free state of one running break, driven by a given clock.
#include "base/time.hpp"
#include "content/card.hpp"

namespace kalmeo {

enum breakPhase : int {
    fadingIn = 0,   // 0.6 s
    showing = 1,
    fadingOut = 2,  // 0.45 s, then the break is over
};

inline constexpr double fullOpacity = 0.965;

struct stepResult {
    bool done = false;
    double opacity = 0;
};

struct breakState {
    instant start;
    instant end;
    Card card;
    breakPhase phase = fadingIn;
    instant phaseStart;
    instant escDownAt;
    instant escUpAt;
    bool canSnooze = false;
    instant snoozedAt;
    bool character = false;
    bool landscape = false;
    bool daytime = false;

    void escPress(instant now);
    void escRelease(instant now) { escUpAt = now; }
    bool requestSnooze(instant now);
    stepResult step(instant now, bool allowSkip);
    bool holdingEsc() const { return escDownAt.isSet(); }
};

breakState newBreakState(instant now, duration length, Card card);

// elapsed / total, clamped to [0, 1].
double progress(duration elapsed, duration total);

}  // namespace kalmeo
