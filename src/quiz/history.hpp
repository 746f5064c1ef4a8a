#pragma once
// The question history "quiz_historique.json": when each bank question was last
// asked, in whole seconds since 1970, keyed by the question's key.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "base/config_dir.hpp"

namespace kalmeo {

// Ordered by the bytes of the key, as the file writes them.
using seenTable = std::map<std::string, std::int64_t>;

std::filesystem::path quizHistoryPath(const std::filesystem::path& dir = configDir());

// One compact JSON object, members in ascending byte order, the key's zero byte
// as \u0000 and "<", ">", "&" escaped.
std::string historyText(const seenTable& seen);

// Members up to the first one that is not an integer; nothing when the text is
// not a JSON object.
seenTable decodeHistory(std::string_view text);
// The text is a JSON object: a history, perhaps partly unusable, rather than damage.
bool isHistoryText(std::string_view text);

}  // namespace kalmeo
