#pragma once
// Decides when to warn and when a break starts; the main loop ticks it once a second.
#include <functional>
#include <string>

#include "base/time.hpp"
#include "scheduling/config.hpp"

namespace kalmeo {

// The length of a demonstration break, whoever asks for it.
inline constexpr duration demonstrationLength = std::chrono::seconds(12);

enum schedulerAction : int {
    actNothing = 0,
    actWarn = 1,     // duration: time left until the break
    actStart = 2,    // duration: length of the break
    actHold = 3,     // the due break waits for a meeting
};

struct tickResult {
    schedulerAction action = actNothing;
    duration length{0};
    bool demonstration = false;  // the break to start is the demonstration break
    bool absence = false;        // the user's absence counts as the break of this cycle
    bool operator==(const tickResult&) const = default;
};

struct Scheduler {
    Config cfg;
    instant next;
    instant pausedUntil;
    instant lastTick;
    bool warned = false;
    bool testPending = false;
    bool snoozed = false;
    std::function<bool()> busy;  // the meeting detector, may be empty
    bool deferring = false;
    instant lastBusy;
    instant lullSince;  // the due break waits for a pause in typing since then; zero otherwise
    bool offHours = false;  // the last tick fell outside the working hours

    bool canSnooze() const { return !snoozed && !testPending; }
    void reschedule(instant now);
    void snooze(instant now);
    // The break that ran until now is over, postponed by R or not. Ticks stop
    // during a break: the time it lasted is not a gap.
    void breakOver(instant now, bool postponed);
    void setConfig(instant now, Config c);
    tickResult tick(instant now, duration idle);
    std::string status(instant now, bool inBreak) const;
    // Working hours are switched on and the time is outside them: breaks come
    // only on demand.
    bool outsideHours(instant t) const;

private:
    // The due break falls within the stretch of working hours that holds now.
    bool comesInHours(instant now) const;
};

// "45 s" below a minute (rounded up), else whole minutes: "2 min".
std::string humanDuration(duration d);

// Time since the user's last keyboard or mouse input; 0 when unknown.
duration idleDuration();

}  // namespace kalmeo
