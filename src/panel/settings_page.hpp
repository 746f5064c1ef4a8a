#pragma once
// The HTML document of the settings panel, embedded with the assets.
#include <string_view>

namespace kalmeo {

inline constexpr std::string_view settingsPagePath = "src/panel/page/reglages.html";

std::string_view settingsPage();

}  // namespace kalmeo
