#pragma once
// Whole-file reads and the atomic save used by every small state file: write to
// the name with ".tmp" appended, then rename it over the target.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace kalmeo {

enum class readStatus { ok, missing, unreadable };

struct fileContent {
    readStatus status = readStatus::missing;
    std::string bytes;
};

fileContent readFile(const std::filesystem::path& p);

// Creates missing parent directories, writes "<target>.tmp", renames it over target.
result<void> saveFileAtomic(const std::filesystem::path& target, std::string_view bytes);

// Renames from over to, replacing an existing target (on Windows too).
result<void> replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace kalmeo
