#include "base/file_lock.hpp"

#include <map>
#include <memory>

namespace kalmeo {

namespace {

// One mutex per file, whether its path is given relative or absolute.
std::mutex& localLock(const std::filesystem::path& file) {
    static std::mutex tableLock;
    static std::map<std::filesystem::path, std::unique_ptr<std::mutex>> table;  // a few files, never freed
    std::error_code ec;
    std::filesystem::path id = std::filesystem::absolute(file, ec);
    if (ec) id = file;
    id = id.lexically_normal();
    std::lock_guard lock(tableLock);
    auto& slot = table[id];
    if (!slot) slot = std::make_unique<std::mutex>();
    return *slot;
}

}  // namespace

fileLock::fileLock(const std::filesystem::path& file) : local_(localLock(file)) {
    std::filesystem::path lockPath = file;
    lockPath += ".verrou";
    system_ = lockSystemFile(lockPath);
    if (system_ == -1 && file.has_parent_path()) {
        // The first writer of a new data folder.
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (!ec) system_ = lockSystemFile(lockPath);
    }
}

fileLock::~fileLock() {
    if (system_ != -1) unlockSystemFile(system_);
}

}  // namespace kalmeo
