/*
 * Builds the audience from the settings and picks the country whose sunrise and sunset a break
 * follows. Unknown codes and job ids become null or empty instead of failing.
 */
#include "content/audience.hpp"

#include <algorithm>

#include "content/ids.hpp"

namespace kalmeo {

audience makeAudience(std::string_view country, std::string_view job, std::string_view detected) {
    audience who;
    who.detected = countryByCode(detected);
    const Country* configured = countryByCode(country);
    who.home = configured ? configured : who.detected;
    // job keeps the matching jobIds entry, not the argument, so it does not point into the
    // caller's text.
    if (auto known = std::find(jobIds.begin(), jobIds.end(), job); known != jobIds.end()) who.job = *known;
    return who;
}

const Country* sunPlace(instant t, const audience& who) {
    if (who.home && who.home->livesIn(t)) return who.home;
    // Falls back to the detected country when the home one does not match the local offset at t.
    if (who.detected && who.detected->livesIn(t)) return who.detected;
    return nullptr;
}

}  // namespace kalmeo
