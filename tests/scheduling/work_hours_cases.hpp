#pragma once
// One table of working-hours situations, played through the scheduler and
// through the application on a simulated clock.
#include <cstdio>
#include <memory>
#include <string>

#include "base/time.hpp"

namespace kalmeo::testing {

// Central European time with its 2026 summer time (from 29 March, 01:00 UTC, to
// 25 October, 01:00 UTC), as a Paris or Brussels user has it.
class europeanSummerZone final : public timeZone {
public:
    int offsetAt(instant t) const override {
        return t >= utcInstant(2026, 3, 29, 1) && t < utcInstant(2026, 10, 25, 1) ? 7200 : 3600;
    }
};

// "2026-03-02 07:00" in the local zone.
inline instant localAt(const char* text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    std::sscanf(text, "%d-%d-%d %d:%d", &y, &mo, &d, &h, &mi);
    return localInstant(y, mo, d, h, mi);
}

inline std::string localText(instant t) {
    civilTime c = localTime(t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", c.year, c.month, c.day, c.hour, c.minute);
    return buf;
}

struct hoursCase {
    const char* name;
    const char* hours;  // the working-hours keys of "config.json"
    bool summerTime;    // the European zone above; otherwise a fixed UTC+1
    const char* start;  // local time at which the program starts
    duration run;       // how long the clock then runs, a tick a second
    const char* status; // at the start
    // The clock is set by hand after that much running time (0: never), to that local time.
    duration setAfter;
    const char* setTo;
    // Later status: after that much running time (0: none), that text.
    duration probeAfter;
    const char* probe;
    const char* firstBreak;  // local time at which the first break starts; "" for none
};

// Ten-minute intervals, a 60-second warning; unless a row says otherwise,
// Monday to Friday 08:00-12:00 and 13:30-18:00. 2 March 2026 is a Monday.
inline std::string hoursConfig(const hoursCase& c) {
    return std::string(R"({"intervalle_min_minutes": 10, "intervalle_max_minutes": 10, "avertissement_secondes": 60,
                           "pause_naturelle": false, "metier": "autre", )") + c.hours + "}";
}

inline constexpr const char* on = R"("horaires_actifs": true)";
inline constexpr const char* nightOnly =
    R"("horaires_actifs": true, "horaires": {"lun": ["22:00-06:00"], "mar": [], "mer": [], "jeu": [], "ven": []})";

inline const hoursCase hoursCases[] = {
    {"inside a range", on, false, "2026-03-02 09:00", 15min, "prochaine pause dans 10 min", 0s, "", 0s, "",
     "2026-03-02 09:10"},
    {"before a range, then its start", on, false, "2026-03-02 07:00", 90min, "hors de tes horaires · reprise à 8 h 00",
     0s, "", 59min, "hors de tes horaires · reprise à 8 h 00", "2026-03-02 08:10"},
    {"two ranges with a gap", on, false, "2026-03-02 11:55", 2h,
     "plus de pause d'ici la fin de tes horaires à 12 h 00", 0s, "", 35min,
     "hors de tes horaires · reprise à 13 h 30", "2026-03-02 13:40"},
    {"a night range across midnight", nightOnly, false, "2026-03-02 23:55", 20min, "prochaine pause dans 10 min", 0s,
     "", 0s, "", "2026-03-03 00:05"},
    {"the end of a night range", nightOnly, false, "2026-03-03 05:55", 3h,
     "plus de pause d'ici la fin de tes horaires à 6 h 00", 0s, "", 35min,
     "hors de tes horaires · reprise lundi à 22 h 00", ""},
    {"Saturday without a range", on, false, "2026-03-07 10:00", 3h, "hors de tes horaires · reprise lundi à 8 h 00",
     0s, "", 0s, "", ""},
    {"Sunday night until Monday", on, false, "2026-03-08 23:30", 9h, "hors de tes horaires · reprise demain à 8 h 00",
     0s, "", 31min, "hors de tes horaires · reprise à 8 h 00", "2026-03-09 08:10"},
    {"the switch off", R"("horaires_actifs": false)", false, "2026-03-07 10:00", 15min, "prochaine pause dans 10 min",
     0s, "", 0s, "", "2026-03-07 10:10"},
    {"summer time begins before a range", R"("horaires_actifs": true, "horaires": {"dim": ["03:00-05:00"]})", true,
     "2026-03-29 01:30", 1h, "hors de tes horaires · reprise à 3 h 00", 0s, "", 0s, "", "2026-03-29 03:10"},
    {"the clock set back into the hours", on, false, "2026-03-02 18:30", 20min,
     "hors de tes horaires · reprise demain à 8 h 00", 1min, "2026-03-02 17:30", 3min, "prochaine pause dans 8 min",
     "2026-03-02 17:40"},
    {"the clock set back out of the hours", on, false, "2026-03-02 08:30", 2h, "prochaine pause dans 10 min", 1min,
     "2026-03-02 07:30", 2min, "hors de tes horaires · reprise à 8 h 00", "2026-03-02 08:10"},
};

inline std::shared_ptr<const timeZone> zoneOf(const hoursCase& c) {
    return c.summerTime ? std::shared_ptr<const timeZone>(std::make_shared<europeanSummerZone>()) : fixedZone(3600);
}

// The simulated clock of a row: the start plus the running time, or, once the
// clock was set by hand, the time it was set to plus the time since.
inline instant clockAt(const hoursCase& c, duration running) {
    if (c.setAfter > 0s && running >= c.setAfter) return localAt(c.setTo) + (running - c.setAfter);
    return localAt(c.start) + running;
}

}  // namespace kalmeo::testing
