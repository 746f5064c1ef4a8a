// Prints the configuration as the program reads it, the tray's status line and
// the next few break times drawn by the scheduler.
#include <cstdio>

#include "base/text.hpp"
#include "commands.hpp"
#include "content/countries.hpp"
#include "content/daylight.hpp"
#include "scheduling/config.hpp"
#include "scheduling/scheduler.hpp"

namespace kalmeo::tool {

namespace {

// Formats the local time as "YYYY-MM-DD HH:MM:SS".
std::string clockText(instant t) {
    civilTime c = localTime(t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute,
                  c.second);
    return buf;
}

}  // namespace

int statusCommand(std::vector<std::string>& args) {
    auto dir = dataDir(args);
    Config cfg = loadConfig(dir);
    std::printf("Dossier de données : %s\n\n%s\n", pathToUtf8(dir).c_str(), configText(cfg).c_str());

    instant t = now();
    const audience who = audienceOf(cfg, t);
    std::printf("Pays : %s\n", who.home ? who.home->Name.c_str() : "aucun");
    std::printf("Moment : %s (%s)\n", clockText(t).c_str(), isDaytime(t, who) ? "jour" : "nuit");

    Scheduler s;
    s.cfg = cfg;
    s.reschedule(t);
    std::string line = upperFirst(s.status(t, false));
    std::printf("État : %s\n\nProchaines pauses simulées :\n", line.c_str());
    // Each of the five breaks is drawn from the end of the one before, at its time plus the break
    // length. A 20-minute break at 10:00 makes the next draw start from 10:20, so the listed
    // breaks never overlap.
    for (int i = 0; i < 5; ++i) {
        std::printf("  %s pendant %s\n", clockText(s.next).c_str(),
                    humanDuration(fromMinutes(cfg.BreakMinutes)).c_str());
        s.reschedule(s.next + fromMinutes(cfg.BreakMinutes));
    }
    return 0;
}

}  // namespace kalmeo::tool
