/*
 * Writes a Journal as a JSON object of days under "jours", each day holding the keys of the day
 * figure table. Reading it back is tolerant: malformed days are skipped and every figure read is
 * bounded. keepNewest trims how many days are kept.
 */
#include "journal/journal_file.hpp"

#include <cmath>

#include "base/dates.hpp"
#include "base/json_text.hpp"

namespace kalmeo {

namespace {

// A figure of the file: a whole number, or a decimal one rounded down; anything
// else counts 0. Bounds come afterwards, so huge values saturate.
std::int64_t readFigure(const ojson& v) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>() > INT64_MAX ? INT64_MAX : v.get<std::int64_t>();
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number_float()) {
        double d = v.get<double>();
        if (std::isnan(d)) return 0;
        // Cut-offs just below 2^63 keep the cast in range; 3.7 reads as 3 and -0.5 as -1, which
        // bounding then makes 0.
        if (d >= 9.2e18) return INT64_MAX;
        if (d <= -9.2e18) return INT64_MIN;
        return static_cast<std::int64_t>(std::floor(d));
    }
    return 0;
}

}  // namespace

std::filesystem::path journalPath(const std::filesystem::path& dataDir) { return dataDir / "rythme.json"; }

std::string journalText(const Journal& j) {
    ojson days = ojson::object();
    for (const auto& [date, figures] : j.Days) {
        ojson o = ojson::object();
        for (const auto& f : dayFigureTable()) o[std::string(f.key)] = figures.*f.field;
        days[date] = std::move(o);
    }
    ojson doc = ojson::object();
    doc["jours"] = std::move(days);
    return jsonText(doc);
}

bool decodeJournal(std::string_view text, Journal& out) {
    // The output is reset first, so a false return leaves an empty journal.
    out = Journal{};
    ojson doc = ojson::parse(text, nullptr, false);
    if (!doc.is_object()) return false;
    auto days = doc.find("jours");
    // A document without an object under "jours" is a valid, empty journal.
    if (days == doc.end() || !days->is_object()) return true;
    for (auto it = days->begin(); it != days->end(); ++it) {
        if (!dayFromText(it.key()) || !it.value().is_object()) continue;
        DayFigures figures;
        for (const auto& f : dayFigureTable()) {
            if (auto v = it.value().find(std::string(f.key)); v != it.value().end()) figures.*f.field = readFigure(*v);
        }
        bound(figures);
        out.Days[it.key()] = figures;
    }
    return true;
}

// Erases from the front of Days, in its own order, until no more than days entries remain; 0
// empties it.
void keepNewest(Journal& j, std::size_t days) {
    while (j.Days.size() > days) j.Days.erase(j.Days.begin());
}

}  // namespace kalmeo
