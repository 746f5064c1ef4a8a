/*
 * Registers the two "Mon rythme" routes on the router, both bound to the journal file under the
 * data directory.
 */
#include "panel/rhythm_routes.hpp"

#include "journal/journal_store.hpp"
#include "journal/rhythm_view.hpp"

namespace kalmeo {

void addRhythmRoutes(router& r, const std::string& prefix, const std::filesystem::path& dataDir,
                     std::function<instant()> clock) {
    const std::filesystem::path file = journalPath(dataDir);
    r.add("GET", prefix + "/api/rythme", 0, [file, clock](const httpRequest& req, const routeParams&) {
        auto days = queryValue(req.query(), "jours");
        // An absent "jours" gives nothing, which differs from both strings, so the dereference
        // below only ever sees "7" or "30"; anything else, "07" included, is a 400.
        if (days != "7" && days != "30") return textResponse(400, badRhythmDaysText);
        return jsonResponse(rhythmView(loadJournal(file), clock(), *days == "7" ? 7 : 30));
    });
    r.add("DELETE", prefix + "/api/rythme", 0, [file](const httpRequest&, const routeParams&) {
        if (auto erased = eraseJournal(file); !erased) return textResponse(500, erased.message());
        return httpResponse{204, {}, {}};
    });
}

}  // namespace kalmeo
