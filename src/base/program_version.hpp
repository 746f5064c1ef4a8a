#pragma once
// The version of this program, as the install entry, the panel and the update check give it.
#include <string_view>

namespace kalmeo {

inline constexpr std::string_view programVersion = "1.0.0";

}  // namespace kalmeo
