#pragma once
// The routes of the "Mon rythme" tab: GET "/api/rythme?jours=7" (or 30) gives the
// journal's last days, today and the runs of good days; DELETE "/api/rythme"
// forgets every day.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/time.hpp"
#include "panel/router.hpp"

namespace kalmeo {

inline constexpr std::string_view badRhythmDaysText = "le nombre de jours doit valoir 7 ou 30";

void addRhythmRoutes(router& r, const std::string& prefix, const std::filesystem::path& dataDir,
                     std::function<instant()> clock);

}  // namespace kalmeo
