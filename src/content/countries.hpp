#pragma once
// The countries Kalmeo speaks to, the detection of the user's, and money in card texts.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/time.hpp"

namespace kalmeo {

struct currency {
    std::string Name;  // written after the amount
    double Factor;     // units per euro
};

struct nationalDay {
    int Month = 0;
    int Day = 0;
    std::string Text;  // empty: no national day
};

struct Country {
    std::string Code;
    std::string Name;
    std::string The;
    std::string Region;
    currency Money;
    double Lat = 0;
    double Lon = 0;
    std::vector<int> Offsets;
    nationalDay Day;

    // True when the time's UTC offset in the local zone is one of the country's.
    bool livesIn(instant t) const;
};

extern const char* const monthNames[12];

nationalDay independence(std::string_view the, int month, int day, int year);

const std::vector<Country>& countries();
const Country* countryByCode(std::string_view code);
std::vector<const Country*> countriesByName();
std::string accentFolder(std::string_view s);

// The platform's idea of the user's country: a code or the empty string.
std::string detectCountryCode();
// Replaces the platform detection (tests); an empty function restores it.
void setCountryDetector(std::function<std::string()> detector);
// The detected code in upper case at time t, detected again once 5 seconds of t
// have passed since the last detection (or t went back).
std::string detectedCountry(instant t);

std::string localizeMoney(std::string_view text, const Country* k);
// Three significant digits from 1,000 on; at most 10^18.
std::int64_t roundNice(double x);
std::string groupDigits(std::int64_t n);

}  // namespace kalmeo
