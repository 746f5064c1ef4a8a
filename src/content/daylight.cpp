/*
 * Uses sunrise and sunset at the place sunPlace finds when sunTimes succeeds; otherwise local
 * hours 7 through 18 count as day.
 */
#include "content/daylight.hpp"

#include "base/sun_times.hpp"

namespace kalmeo {

bool isDaytime(instant t, const audience& who) {
    if (const Country* place = sunPlace(t, who)) {
        auto sun = sunTimes(t, place->Lat, place->Lon);
        if (sun.ok) return sun.sunrise <= t && t < sun.sunset;
    }
    int hour = localTime(t).hour;
    return hour >= 7 && hour <= 18;
}

}  // namespace kalmeo
