#pragma once
// Where the program installs itself, and the comparison of executable paths that
// tells whether this copy is the installed one.
#include <filesystem>
#include <string>
#include <string_view>

namespace kalmeo {

// LOCALAPPDATA joined with "Programs" and "Kalmeo"; a relative "Programs/Kalmeo"
// when the variable is empty.
std::filesystem::path installDir();
std::filesystem::path installedExe();

// True when the two paths name the same file: symbolic links resolved where they
// can be, redundant separators and dot elements removed, letter case ignored.
bool samePath(const std::filesystem::path& a, const std::filesystem::path& b);

// Lower case for comparisons: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic.
std::string foldCase(std::string_view utf8);

}  // namespace kalmeo
