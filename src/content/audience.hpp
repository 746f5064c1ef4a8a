#pragma once
// Whom the content speaks to: read from the settings by whoever holds them and
// handed to what chooses cards and questions or places the sun.
#include <string_view>

#include "base/time.hpp"
#include "content/countries.hpp"

namespace kalmeo {

struct audience {
    const Country* home = nullptr;      // the configured country, else the detected one
    const Country* detected = nullptr;  // the platform's idea of the user's country
    std::string_view job;               // a known job id, or empty
};

// The audience of a configured country code (empty or unknown: the detected
// one), a job id (unknown: none) and the detected country's code.
audience makeAudience(std::string_view country, std::string_view job, std::string_view detected);

// The place whose sun a break follows at time t: the home country when its UTC
// offsets hold the local one, else the detected country when its do, else none.
const Country* sunPlace(instant t, const audience& who);

}  // namespace kalmeo
