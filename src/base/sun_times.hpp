#pragma once
// Sunrise and sunset at a place on the day of an instant.
#include "base/time.hpp"

namespace kalmeo {

struct sunTimesResult {
    instant sunrise;
    instant sunset;
    bool ok = false;  // false under midnight sun or polar night
};

sunTimesResult sunTimes(instant t, double latitude, double longitude);

}  // namespace kalmeo
