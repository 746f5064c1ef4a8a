/*
 * Computes the day's two instants of sunrise and sunset from day-of-year series for the equation
 * of time and the solar declination.
 */
#include "base/sun_times.hpp"

#include <cmath>
#include <numbers>

namespace kalmeo {

sunTimesResult sunTimes(instant t, double latitude, double longitude) {
    constexpr double pi = std::numbers::pi;
    civilTime local = localTime(t);
    instant base = utcInstant(local.year, local.month, local.day);
    double gamma = 2 * pi / 365 * (local.yearDay - 1);
    double eqTime = 229.18 * (0.000075 + 0.001868 * std::cos(gamma) - 0.032077 * std::sin(gamma) -
                              0.014615 * std::cos(2 * gamma) - 0.040849 * std::sin(2 * gamma));
    double decl = 0.006918 - 0.399912 * std::cos(gamma) + 0.070257 * std::sin(gamma) -
                  0.006758 * std::cos(2 * gamma) + 0.000907 * std::sin(2 * gamma) -
                  0.002697 * std::cos(3 * gamma) + 0.00148 * std::sin(3 * gamma);
    double phi = latitude * pi / 180;
    double c = std::cos(90.833 * pi / 180) / (std::cos(phi) * std::cos(decl)) - std::tan(phi) * std::tan(decl);
    // A cosine outside [-1, 1] has no hour angle: the sun stays above or below the horizon all
    // day, so the empty result is returned.
    if (c < -1 || c > 1) return {};
    double ha = (pi / 2 - std::asin(c)) * 180 / pi;
    auto minutes = [](double m) { return duration(static_cast<std::int64_t>(m * 60'000'000'000.0)); };
    // The times count from midnight UTC of the local date, with 720 minutes as noon and 4 minutes
    // per degree: longitude 0, ha 90 and eqTime 0 give 06:00 and 18:00 UTC.
    return {base + minutes(720 - 4 * (longitude + ha) - eqTime), base + minutes(720 - 4 * (longitude - ha) - eqTime),
            true};
}

}  // namespace kalmeo
