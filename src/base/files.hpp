#pragma once
// Whole-file reads and the atomic save used by every small state file: write to
// a temporary name of this writer's own, then rename it over the target.
#include <chrono>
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

// Creates missing parent directories, writes "<target>.<process>-<random>.tmp" and
// renames it over target. The name is unique to each writer, so that two writers,
// in this process or another, never write into or rename each other's file.
result<void> saveFileAtomic(const std::filesystem::path& target, std::string_view bytes);

// A writer killed between writing its temporary file and renaming it leaves that
// file behind; once it is this old, no writer still works on it.
inline constexpr std::chrono::seconds staleTemporaryAge{60};

// Removes this program's temporary files (saveFileAtomic's naming only) older
// than staleTemporaryAge from the folder; every successful save does it for its own.
void removeStaleTemporaries(const std::filesystem::path& folder);

// Before a data file whose bytes could not be understood is replaced, they are kept
// beside it as "<file>.abime" (one copy: a later damage replaces it), so that a
// damaged record can still be repaired by hand.
result<void> keepDamagedCopy(const std::filesystem::path& file, std::string_view bytes);

// The system's id of this process.
unsigned long currentProcessId();

// Renames from over to, replacing an existing target (on Windows too).
result<void> replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace kalmeo
