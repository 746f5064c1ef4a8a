#pragma once
// Sunrise and sunset at a place, and whether a break happens by day or by night.
#include "base/time.hpp"

namespace kalmeo {

struct sunTimesResult {
    instant sunrise;
    instant sunset;
    bool ok = false;  // false under midnight sun or polar night
};

sunTimesResult sunTimes(instant t, double latitude, double longitude);
bool isDaytime(instant t);

}  // namespace kalmeo
