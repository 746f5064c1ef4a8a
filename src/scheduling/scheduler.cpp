#include "scheduling/scheduler.hpp"

#include <cmath>
#include <cstdio>

namespace kalmeo {

namespace {
constexpr duration snoozeLength = 300s;
constexpr duration sleepGap = 120s;
constexpr duration meetingPatience = 1800s;
constexpr duration afterMeeting = 60s;
constexpr duration lullLength = 2s;
constexpr duration lullPatience = 45s;
}  // namespace

void Scheduler::reschedule(instant now) {
    next = now + randomInterval(cfg);
    warned = fromSeconds(cfg.WarnSeconds) < 1ns;
    snoozed = false;
    deferring = false;
    lullSince = instant();
}

void Scheduler::snooze(instant now) {
    if (snoozed || testPending) return;
    // A break held back for a pause in typing is postponed from when it was due:
    // the wait never lengthens the postponement.
    instant base = next > now ? next : lullSince.isSet() ? lullSince : now;
    next = base + snoozeLength;
    snoozed = true;
    deferring = false;
    lullSince = instant();
    warned = cfg.WarnSeconds == 0 || cfg.WarnSeconds >= 300;
}

void Scheduler::breakOver(instant now, bool postponed) {
    lastTick = now;
    if (postponed) {
        // The break is over, so whatever was scheduled before it counts no more:
        // the postponement runs from now, as the notice says.
        next = now;
        lullSince = instant();
        snooze(now);
    } else {
        reschedule(now);
    }
}

void Scheduler::setConfig(instant now, Config c) {
    bool sameTiming = c.IntervalMin == cfg.IntervalMin && c.IntervalMax == cfg.IntervalMax &&
                      c.WarnSeconds == cfg.WarnSeconds;
    cfg = std::move(c);
    if (sameTiming) return;
    if (!pausedUntil.isSet() && !testPending) reschedule(now);
}

tickResult Scheduler::tick(instant now, duration idle) {
    bool gap = lastTick.isSet() && now - lastTick > sleepGap;
    lastTick = now;

    if (pausedUntil.isSet()) {
        if (now < pausedUntil) return {};
        pausedUntil = instant();
        reschedule(now);
    }
    if (testPending) {
        if (now < next) return {};
        testPending = false;
        return {actStart, demonstrationLength, true};
    }
    // Outside the working hours nothing runs: no warning, no break, no absence
    // or meeting rule. Whatever brings the time back inside (a range beginning,
    // the clock set back, the hours switched off) starts a fresh cycle.
    if (outsideHours(now)) {
        offHours = true;
        return {};
    }
    if (offHours || gap) {
        offHours = false;
        reschedule(now);
        return {};
    }
    if (idle >= fromMinutes(cfg.BreakMinutes)) {
        reschedule(now);
        return {.absence = true};
    }
    duration remaining = next - now;
    if (remaining <= 0ns) {
        bool check = cfg.Meeting && busy && now - next < meetingPatience;
        if (check) {
            if (busy()) {
                lastBusy = now;
                lullSince = instant();  // the wait for a lull starts afresh after the meeting
                if (deferring) return {};
                deferring = true;
                return {actHold, 0ns};
            }
            if (deferring && now - lastBusy < afterMeeting) return {};
        }
        if (cfg.NaturalPause) {
            if (!lullSince.isSet()) lullSince = now;
            if (idle < lullLength && now - lullSince < lullPatience) return {};
        }
        lullSince = instant();
        return {actStart, fromMinutes(cfg.BreakMinutes)};
    }
    if (!warned && fromSeconds(cfg.WarnSeconds) >= remaining && comesInHours(now)) {
        warned = true;
        return {actWarn, remaining};
    }
    return {};
}

bool Scheduler::outsideHours(instant t) const { return cfg.WorkHoursOn && !viewHours(cfg.WorkHours, t).inside; }

bool Scheduler::comesInHours(instant now) const {
    if (!cfg.WorkHoursOn) return true;
    hoursView v = viewHours(cfg.WorkHours, now);
    return v.inside && next < v.stretchEnd;
}

std::string Scheduler::status(instant now, bool inBreak) const {
    if (inBreak) return "pause en cours";
    if (now < pausedUntil) {
        civilTime c = localTime(pausedUntil);
        char buf[8];
        std::snprintf(buf, sizeof buf, "%02d:%02d", c.hour, c.minute);
        return std::string("suspendu jusqu'à ") + buf;
    }
    if (cfg.WorkHoursOn) {
        hoursView v = viewHours(cfg.WorkHours, now);
        if (!v.inside) return "hors de tes horaires · " + resumeText(v);
        // The interval reaches past the end of the hours: that break will not come.
        if (next >= v.stretchEnd) return "plus de pause d'ici la fin de tes horaires à " + frenchClock(v.stretchEndMinute);
    }
    if (lullSince.isSet()) return "pause dans un instant";
    if (deferring) return "pause dès la fin de ta réunion";
    return "prochaine pause dans " + humanDuration(next - now);
}

std::string humanDuration(duration d) {
    if (d < 60s) {
        if (d < 0ns) return "0 s";
        auto secs = (d.count() + 999'999'999) / 1'000'000'000;
        return std::to_string(secs) + " s";
    }
    double minutes = static_cast<double>(d.count()) / 60e9;
    return std::to_string(static_cast<long long>(std::round(minutes))) + " min";
}

}  // namespace kalmeo
