#pragma once
// The learner's progress, "progression.json": points and levels, right answers
// overall, by theme and on hard questions, a streak of days, challenges won and
// badges with the day each was earned.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/config_dir.hpp"
#include "base/file_lock.hpp"
#include "base/stored_json.hpp"
#include "base/result.hpp"
#include "base/time.hpp"
#include "quiz/gains.hpp"

namespace kalmeo {

// Level of a number of points: 1 from 0, 2 from 50, 3 from 150, ... 10 from 2,250.
int levelFor(std::int64_t xp);
// First point count of a level, and of the next one.
std::int64_t levelStart(int level);
std::int64_t levelNext(int level);

// The local calendar date of a time, "2024-03-05".
std::string day(instant t);

struct badgeView {
    std::string ID;
    std::string Name;
    std::string Hint;
    std::string Earned;  // the day it was earned, empty when not
};

struct progressView {
    int Level = 1;
    std::int64_t XP = 0;
    std::int64_t LevelStart = 0;
    std::int64_t LevelNext = 0;
    std::int64_t Streak = 0;
    std::int64_t BestStreak = 0;
    std::int64_t Correct = 0;
    std::int64_t Answered = 0;
    std::int64_t Challenges = 0;
    std::vector<badgeView> Badges;  // all of them, in table order
};

void to_json(ojson& j, const badgeView& v);
void to_json(ojson& j, const progressView& v);

struct Progress {
    std::int64_t XP = 0;
    std::int64_t Answered = 0;
    std::int64_t Correct = 0;
    std::map<std::string, std::int64_t> ByTheme;
    std::int64_t HardCorrect = 0;
    std::int64_t Streak = 0;
    std::int64_t BestStreak = 0;
    std::string LastDay;
    std::int64_t ChallengesWon = 0;
    std::map<std::string, std::string> Badges;  // badge id to the day it was earned

    std::filesystem::path store;  // empty: never saved
    // How long a change waits for the file's lock. The window thread sets zero,
    // since it must never block: its changes then wait in memory for the next chance.
    duration lockWait = fileLockWait;

    Progress() = default;
    // Copies the stored fields, the path and the changes not saved yet; the copy
    // has a lock of its own.
    Progress(const Progress& other);
    Progress& operator=(const Progress& other);

    int level() const;

    // Each records one change under the file's lock and the record's lock: the
    // record first takes in the file as it is now (when it reads as a progress),
    // so changes saved by other holders of the same file are kept, then applies
    // the change, awards badges and saves. A file that is damaged or read only in
    // part is kept aside as "<file>.abime" before it is replaced; one that cannot
    // be read is not replaced. A change that could not be saved (the lock did not
    // come, the file cannot be read or written) stays in memory and is applied
    // again over the file at the next change or saveUnsaved.
    gains recordAnswer(std::string_view theme, bool right, bool hard, instant t);
    gains recordChallenge(instant t);

    // Whether the file holds every change recorded here; if not, why.
    result<void> lastSave() const;
    bool hasUnsaved() const;
    // Tries again to store the changes kept in memory; ok when none remain.
    result<void> saveUnsaved();

    progressView view(instant t) const;

    // Writes the record as it is, through a temporary file; errors are ignored. A
    // file that cannot be read is left as it is; a damaged one is kept aside first.
    void save() const;

private:
    struct change {
        bool challenge = false;
        std::string theme;
        bool right = false, hard = false;
        instant t;
    };

    // The streak as it counts on the day of t: it survives one day without a right
    // answer. The caller holds mu.
    std::int64_t currentStreak(instant t) const;

    // Guards the fields while the record is shared; the file has a lock of its own.
    mutable std::mutex mu;

    // Awards the badges now earned.
    gains settle(int levelBefore, instant t);
    void apply(const change& c);
    gains record(const change& c);
    // Under the file's lock: takes in the file and applies the unsaved changes over
    // it; the error when the file must not be replaced.
    result<void> mergeFileLocked();
    result<void> writeLocked() const;
    void copyFields(const Progress& other);

    std::vector<change> unsaved_;  // guarded by mu, oldest first
    result<void> saved_;           // guarded by mu
};

std::filesystem::path progressPath(const std::filesystem::path& dir = configDir());

// The file's record; missing or damaged files give an empty one. Never fails and
// never waits: while another writer holds the file, it is read all the same (every
// writer replaces it whole).
Progress loadProgress(const std::filesystem::path& path);
// The same for a request, which waits for the lock a bounded time: the error
// when it did not come.
result<Progress> readProgress(const std::filesystem::path& path, duration wait = fileLockWait);

// The file's text: keys in field order, two-space indent, maps always objects.
std::string progressText(const Progress& p);
// Decodes a text over an empty record: false when it is not a JSON object;
// members of the wrong type are skipped, a count with a fraction gives its
// integer part.
bool decodeProgress(std::string_view text, Progress& out);
// The same, telling whether anything of the file was skipped, cut or clamped.
decodeQuality decodeProgressText(std::string_view text, Progress& out);

}  // namespace kalmeo
