#pragma once
// The application icon as a Windows ICO file of PNG images.
#include <string>
#include <utility>
#include <vector>

namespace kalmeo {

// The sizes written into the ICO file, in order.
inline constexpr int appIconSizes[] = {16, 24, 32, 48, 64, 256};

// An ICO file holding the given PNG files, each with its pixel size.
std::string icoFile(const std::vector<std::pair<int, std::string>>& images);
// The application icon at the six sizes.
std::string appIconICO();

}  // namespace kalmeo
