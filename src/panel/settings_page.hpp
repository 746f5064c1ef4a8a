#pragma once
// The HTML document of the settings panel.
#include <string_view>

namespace kalmeo {

std::string_view settingsPage();

}  // namespace kalmeo
