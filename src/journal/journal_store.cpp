/*
 * Reads and rewrites the journal file while holding its lock. readStored sorts what it finds into
 * ok, missing, damaged, oversized or unreadable, and addToJournal, loadJournal and eraseJournal
 * each act on that verdict. A write always rereads the file, merges its changes into the stored
 * days, keeps the newest days and replaces the file atomically.
 */
#include "journal/journal_store.hpp"

#include "base/file_lock.hpp"
#include "base/files.hpp"

namespace kalmeo {

namespace fs = std::filesystem;

namespace {

enum class stored { ok, missing, damaged, oversized, unreadable };

stored readStored(const fs::path& file, Journal& out, std::string& bytes) {
    std::error_code ec;
    // The size counts only for a regular file whose size could be read; when file_size fails, ec
    // is set and the file goes on to readFile.
    if (fs::is_regular_file(file, ec) && fs::file_size(file, ec) > journalFileLimit && !ec) return stored::oversized;
    auto content = readFile(file);
    if (content.status == readStatus::missing) return stored::missing;
    if (content.status == readStatus::unreadable) return stored::unreadable;
    // The raw text is kept so that a damaged file can be copied aside unchanged.
    bytes = std::move(content.bytes);
    return decodeJournal(bytes, out) ? stored::ok : stored::damaged;
}

// For example, "rythme.json" becomes "rythme.json.abime".
fs::path asideName(const fs::path& file) {
    fs::path p = file;
    p += ".abime";
    return p;
}

}  // namespace

journalWrite addToJournal(const fs::path& file, const dayChanges& changes, duration wait) {
    fileLock lock(file, wait);
    if (!lock.held()) return journalWrite::busy;
    Journal j;
    std::string bytes;
    switch (readStored(file, j, bytes)) {
        case stored::ok:
        case stored::missing:
            break;
        case stored::damaged:
            if (!keepDamagedCopy(file, bytes)) return journalWrite::failed;
            // decodeJournal may have filled part of j before failing, so the journal is reset once
            // the copy is safe.
            j = Journal{};
            break;
        case stored::oversized:
            if (!replaceFile(file, asideName(file))) return journalWrite::failed;
            break;
        case stored::unreadable:
            // Returning here leaves the existing file as it is.
            return journalWrite::failed;
    }
    // j.Days[date] creates an empty day when the file had none, so a new date starts from zero
    // figures.
    for (const auto& [date, change] : changes) addInto(j.Days[date], change);
    keepNewest(j);
    return saveFileAtomic(file, journalText(j)) ? journalWrite::saved : journalWrite::failed;
}

Journal loadJournal(const fs::path& file) {
    Journal j;
    std::string bytes;
    // A writer replacing the file while it is open here would fail on Windows; past
    // the lock's wait the file is read all the same, at worst as unreadable.
    fileLock lock(file);
    // Any state other than ok yields an empty journal, even when the lock was not obtained.
    if (readStored(file, j, bytes) != stored::ok) return Journal{};
    return j;
}

result<void> eraseJournal(const fs::path& file) {
    fileLock lock(file);
    if (!lock.held()) return fileBusyError(file);
    return saveFileAtomic(file, journalText(Journal{}));
}

}  // namespace kalmeo
