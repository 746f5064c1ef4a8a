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
#include "base/json_text.hpp"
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

    Progress() = default;
    // Copies the stored fields and the path; the copy has a lock of its own.
    Progress(const Progress& other);
    Progress& operator=(const Progress& other);

    int level() const;

    // Each records one change under the file's lock and the record's lock: the
    // record first takes in the file as it is now (when it reads as a progress),
    // so changes saved by other holders of the same file are kept, then applies
    // the change, awards badges and saves. A damaged file is kept aside as
    // "<file>.abime" before it is replaced; one that cannot be read is not replaced.
    gains recordAnswer(std::string_view theme, bool right, bool hard, instant t);
    gains recordChallenge(instant t);

    progressView view(instant t) const;

    // Writes the record as it is, through a temporary file; errors are ignored. A
    // file that cannot be read is left as it is; a damaged one is kept aside first.
    void save() const;

private:
    // The streak as it counts on the day of t: it survives one day without a right
    // answer. The caller holds mu.
    std::int64_t currentStreak(instant t) const;

    // Guards the fields while the record is shared; the file has a lock of its own.
    mutable std::mutex mu;

    // Saves when save is set.
    gains settle(int levelBefore, instant t, bool save);
    // Takes in the file; false when the file must not be replaced (it could not be
    // read, or its damaged bytes could not be kept aside).
    bool reloadLocked();
    void writeLocked() const;
    void copyFields(const Progress& other);
};

std::filesystem::path progressPath(const std::filesystem::path& dir = configDir());

// The file's record; missing or damaged files give an empty one. Never fails.
Progress loadProgress(const std::filesystem::path& path);

// The file's text: keys in field order, two-space indent, maps always objects.
std::string progressText(const Progress& p);
// Decodes a text over an empty record: false when it is not a JSON object;
// members of the wrong type are skipped.
bool decodeProgress(std::string_view text, Progress& out);

}  // namespace kalmeo
