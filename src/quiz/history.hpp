#pragma once
// The question history "quiz_historique.json": when each bank question was last
// asked, in whole seconds since 1970, keyed by the question's key.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "base/config_dir.hpp"
#include "base/stored_json.hpp"

namespace kalmeo {

// Ordered by the bytes of the key, as the file writes them.
using seenTable = std::map<std::string, std::int64_t>;

std::filesystem::path quizHistoryPath(const std::filesystem::path& dir = configDir());

// One compact JSON object, members in ascending byte order, the key's zero byte
// as \u0000 and "<", ">", "&" escaped.
std::string historyText(const seenTable& seen);

// Every member that is a number (a fraction is dropped); a member of another type
// is skipped and the others are kept. Empty when the text is not a JSON object.
seenTable decodeHistory(std::string_view text);
// The same, telling how much of the text was taken in.
decodeQuality decodeHistory(std::string_view text, seenTable& out);

}  // namespace kalmeo
