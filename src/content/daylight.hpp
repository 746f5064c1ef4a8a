#pragma once
// Whether a break happens by day or by night: by the sun at the user's place when
// it is known, else by the clock.
#include "base/time.hpp"
#include "content/audience.hpp"

namespace kalmeo {

bool isDaytime(instant t, const audience& who);

}  // namespace kalmeo
