/*
 * Combines an in-process timed mutex per file with a platform lock on a sibling file, both bounded
 * by one shared deadline. They are taken in that order and dropped in reverse: the system lock in
 * the destructor body, then the mutex as the member unwinds.
 */
#include "base/file_lock.hpp"

#include <algorithm>
#include <map>
#include <memory>

#include "base/text.hpp"

namespace kalmeo {

namespace {

// One mutex per file, whether its path is given relative or absolute.
std::timed_mutex& localLock(const std::filesystem::path& file) {
    static std::mutex tableLock;
    static std::map<std::filesystem::path, std::unique_ptr<std::timed_mutex>> table;  // a few files, never freed
    std::error_code ec;
    // Making the path absolute and normal maps "data/x.json" and "./data/../data/x.json" to one
    // mutex; if absolute fails, the path as given is used.
    std::filesystem::path id = std::filesystem::absolute(file, ec);
    if (ec) id = file;
    id = id.lexically_normal();
    std::lock_guard lock(tableLock);
    auto& slot = table[id];
    if (!slot) slot = std::make_unique<std::timed_mutex>();
    return *slot;
}

}  // namespace

fileLock::fileLock(const std::filesystem::path& file, duration wait) : local_(localLock(file), std::defer_lock) {
    auto deadline = std::chrono::steady_clock::now() + wait;
    if (!local_.try_lock_until(deadline)) return;
    std::filesystem::path lockPath = file;
    lockPath += ".verrou";
    auto left = [&] {
        return std::max(duration(0), std::chrono::duration_cast<duration>(deadline - std::chrono::steady_clock::now()));
    };
    systemLock got = lockSystemFile(lockPath, left(), system_);
    if (got == systemLock::unavailable && file.has_parent_path()) {
        // The first writer of a new data folder.
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (!ec) got = lockSystemFile(lockPath, left(), system_);
    }
    // An unavailable system lock still counts as held, and then only the in-process mutex keeps
    // writers apart; a busy one gives the mutex back.
    held_ = got != systemLock::busy;
    if (!held_) local_.unlock();
}

fileLock::~fileLock() {
    if (system_ != -1) unlockSystemFile(system_);
}

error fileBusyError(const std::filesystem::path& file) {
    return error{"fichier occupé par un autre programme\u00A0: " + pathToUtf8(file)};
}

}  // namespace kalmeo
