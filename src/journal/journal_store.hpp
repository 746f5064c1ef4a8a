#pragma once
// "rythme.json" shared by its writers (the program, the settings server of this
// process or of the setup window's): each holds the file's lock while it reads
// the file again, adds its change and replaces the file, so none loses another's.
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>

#include "base/result.hpp"
#include "base/time.hpp"
#include "journal/journal_file.hpp"

namespace kalmeo {

// A file this large is no journal of ours (400 days take some 200 kB): it is set
// aside unread rather than parsed on the window thread.
inline constexpr std::uintmax_t journalFileLimit = 4 * 1024 * 1024;

enum class journalWrite {
    saved,
    busy,    // another writer held the file longer than the wait: try again later
    failed,  // the file could not be read or written
};

using dayChanges = std::map<std::string, DayFigures>;  // by date, as in the file

// Adds the changes to the stored days, keeping the newest 400. Waits at most `wait`
// for the lock. A damaged or oversized file is kept aside as "rythme.json.abime"
// and the journal starts afresh; a file that cannot be read is never replaced.
journalWrite addToJournal(const std::filesystem::path& file, const dayChanges& changes, duration wait);

// The stored days; a missing, damaged or oversized file reads as none.
Journal loadJournal(const std::filesystem::path& file);

// Forgets every day; fails when another writer holds the file too long.
result<void> eraseJournal(const std::filesystem::path& file);

}  // namespace kalmeo
