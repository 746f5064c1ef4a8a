#pragma once
// The journal as the panel shows it: the last days with zeros for the missing
// ones, today, and the runs of good days.
#include "base/json_text.hpp"
#include "base/time.hpp"
#include "journal/journal_file.hpp"

namespace kalmeo {

// A good day: at least one break taken to the end, and one per two hours of
// active use.
bool goodDay(const DayFigures& d);

struct goodDayRuns {
    int current = 0;  // ending today, or yesterday while today is not good yet
    int best = 0;
};

goodDayRuns goodDayRunsAt(const Journal& j, instant now);

// {"jours": [the `days` days ending today, oldest first], "aujourdhui": {...},
//  "serie": {"actuelle": n, "meilleure": n}}; a day gives its date, its figures
// with the rest in whole minutes ("minutes_repos"), and "bonne_journee".
ojson rhythmView(const Journal& j, instant now, int days);

}  // namespace kalmeo
