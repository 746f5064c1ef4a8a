/*
 * Turns journal days into the panel's view. A day is good when at least one break was taken and
 * there is one taken break per 120 active minutes. goodDayRunsAt walks the days in date order for
 * the best run and counts back from today for the current run. rhythmView lists a fixed window of
 * days, filling absent ones with zeros.
 */
#include "journal/rhythm_view.hpp"

#include <algorithm>
#include <optional>

#include "base/dates.hpp"

namespace kalmeo {

namespace {

// For example, 250 active minutes need 3 taken breaks: 2 × 120 = 240 falls short.
constexpr std::int64_t useMinutesPerBreak = 120;

const DayFigures* find(const Journal& j, std::int64_t day) {
    auto it = j.Days.find(dayText(day));
    return it == j.Days.end() ? nullptr : &it->second;
}

bool goodOn(const Journal& j, std::int64_t day) {
    const DayFigures* d = find(j, day);
    return d && goodDay(*d);
}

ojson dayView(const std::string& date, const DayFigures& d) {
    ojson o = ojson::object();
    o["date"] = date;
    o["pauses_terminees"] = d.Taken;
    o["pauses_passees"] = d.Skipped;
    o["sorties_urgence"] = d.EmergencyExits;
    o["reports"] = d.Postponed;
    o["absences"] = d.Absences;
    o["pauses_en_reunion"] = d.MeetingHolds;
    // Rounded to the nearest minute: 89 s gives 1 and 90 s gives 2.
    o["minutes_repos"] = (d.RestSeconds + 30) / 60;
    o["minutes_actives"] = d.ActiveMinutes;
    o["plus_longue_periode_minutes"] = d.LongestStretchMinutes;
    o["reponses_quiz"] = d.Answers;
    o["bonnes_reponses_quiz"] = d.RightAnswers;
    o["bonne_journee"] = goodDay(d);
    return o;
}

}  // namespace

bool goodDay(const DayFigures& d) { return d.Taken >= 1 && d.Taken * useMinutesPerBreak >= d.ActiveMinutes; }

goodDayRuns goodDayRunsAt(const Journal& j, instant now) {
    const std::int64_t today = localDay(now);
    goodDayRuns runs;
    std::optional<std::int64_t> previous;
    int run = 0;
    for (const auto& [date, figures] : j.Days) {
        auto day = dayFromText(date);
        if (!day || *day > today) continue;  // a day ahead of the clock (it was set back) counts nowhere
        // A missing day, like a day that was not good, ends a run.
        run = goodDay(figures) ? (previous && *previous == *day - 1 ? run + 1 : 1) : 0;
        previous = day;
        runs.best = std::max(runs.best, run);
    }
    // While today is not good yet, the current run may still end yesterday, so counting starts
    // there.
    std::int64_t day = goodOn(j, today) ? today : today - 1;
    while (goodOn(j, day)) {
        ++runs.current;
        --day;
    }
    return runs;
}

ojson rhythmView(const Journal& j, instant now, int days) {
    const std::int64_t today = localDay(now);
    ojson list = ojson::array();
    // With days = 7, the loop covers today − 6 through today, oldest first.
    for (std::int64_t day = today - days + 1; day <= today; ++day) {
        const DayFigures* d = find(j, day);
        list.push_back(dayView(dayText(day), d ? *d : DayFigures{}));
    }
    goodDayRuns runs = goodDayRunsAt(j, now);
    ojson doc = ojson::object();
    doc["jours"] = std::move(list);
    doc["aujourdhui"] = doc["jours"].back();
    ojson series = ojson::object();
    series["actuelle"] = runs.current;
    series["meilleure"] = runs.best;
    doc["serie"] = std::move(series);
    return doc;
}

}  // namespace kalmeo
