#pragma once
// Version texts of the form "1.2.10" and their order.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/program_version.hpp"

namespace kalmeo {

using versionNumbers = std::array<std::uint64_t, 3>;

// Three non-negative decimal integers separated by "." once surrounding white
// space is removed; anything else is not a version.
std::optional<versionNumbers> parseVersion(std::string_view text);
// True when a is a version newer than b; false when either is not a version.
bool newerVersion(std::string_view a, std::string_view b);

}  // namespace kalmeo
