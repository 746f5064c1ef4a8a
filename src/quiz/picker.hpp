#pragma once
// Chooses the next quiz question: unseen questions first, seen ones again after
// two weeks, a head start for the personal themes, a share of hard questions that
// grows with the level, and a generated question about one time in four.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_lock.hpp"
#include "base/result.hpp"
#include "base/time.hpp"
#include "content/questions.hpp"
#include "quiz/history.hpp"

namespace kalmeo {

struct priorityTheme {
    std::string_view theme;
    double chance;
};

inline constexpr std::array<priorityTheme, 2> priorityThemes{{{"pays", 0.25}, {"metier", 0.3}}};

// A question seen this long ago (or longer) may come back.
inline constexpr std::int64_t staleAfterSeconds = 14 * 24 * 3600;

// Enabled themes; a theme absent from the map is disabled.
using themeSet = std::map<std::string, bool, std::less<>>;

// The questions of activeBank, in its order, as pointers into the start-up tables:
// the picker walks them for every question and copying them would cost more
// than the pick itself.
std::vector<const Question*> questionsInPlay(const audience& who);

struct quizPicker {
    std::filesystem::path store;  // the history file; empty: nothing read or written
    seenTable seen;
    bool loaded = false;
    std::function<instant()> nowFunc;  // replaces the system clock when set
    std::function<int()> level;        // the learner's level; none counts as 1
    // How long reading or saving waits for the file's lock. The window thread sets
    // zero, since it must never block: what it could not save waits in memory.
    duration lockWait = fileLockWait;

    // A bank or generated question of an enabled theme for this audience, or
    // nothing. A bank pick is recorded in the history and saved.
    std::optional<Question> pick(const themeSet& themes, const audience& who);

    // Reads the file once per picker; when its lock does not come, the error, and
    // the next call tries again.
    result<void> load();
    // Merges into the file under its lock: the keys this picker set since its last
    // save keep its times, every other key takes the file's time, keys only held
    // here are kept. The merged table is written through a temporary file. On an
    // error the keys stay unsaved and the next save tries again.
    result<void> save();
    // Records the key as asked now and saves.
    void persist(const std::string& key);
    // Keys recorded here that the file does not hold yet.
    bool hasUnsaved() const { return !unsaved_.empty(); }

    instant now() const;
    int playerLevel() const;

private:
    void persistAt(const std::string& key, std::int64_t seconds);
    std::set<std::string> unsaved_;
};

}  // namespace kalmeo
