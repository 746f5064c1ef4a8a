/*
 * Hands out one process-wide mutex per data file, keyed by its absolute, lexically normalised
 * path.
 */
#include "quiz/shared_file.hpp"

#include <map>
#include <memory>

namespace kalmeo {

std::mutex& fileLock(const std::filesystem::path& file) {
    static std::mutex tableLock;
    static std::map<std::filesystem::path, std::unique_ptr<std::mutex>> table;  // a few files, never freed
    std::error_code ec;
    std::filesystem::path id = std::filesystem::absolute(file, ec);
    // When no absolute path can be formed, the given path is used as it stands.
    if (ec) id = file;
    id = id.lexically_normal();
    std::lock_guard lock(tableLock);
    auto& slot = table[id];
    if (!slot) slot = std::make_unique<std::mutex>();
    return *slot;
}

}  // namespace kalmeo
