#pragma once
// The data directory where every state file lives.
#include <filesystem>

namespace kalmeo {

std::filesystem::path configDir();  // nothing is created

}  // namespace kalmeo
