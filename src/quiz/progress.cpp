#include "quiz/progress.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "base/file_lock.hpp"
#include "base/files.hpp"
#include "quiz/badges.hpp"

namespace kalmeo {

namespace {

constexpr std::int64_t rightPoints = 10;
constexpr std::int64_t hardRightPoints = 20;
constexpr std::int64_t wrongPoints = 2;
constexpr std::int64_t challengePoints = 30;

std::string dateText(int y, int m, int d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

std::string dayBefore(instant t) {
    civilTime c = localTime(t);
    int y, m, d;
    civilFromDays(daysFromCivil(c.year, c.month, c.day) - 1, y, m, d);
    return dateText(y, m, d);
}

// Counts stop here: far beyond any learner, and far from the 64-bit limit, so that
// adding to a hand-edited count never wraps around.
constexpr std::int64_t largestCount = 1'000'000'000'000'000;

std::int64_t bounded(std::int64_t n) { return std::clamp<std::int64_t>(n, 0, largestCount); }

// Adds to a count, saturating.
void bump(std::int64_t& count, std::int64_t n) { count = bounded(bounded(count) + n); }

// An integer of the file, brought into [0, largestCount].
bool readInt(const ojson& v, std::int64_t& out) {
    if (!v.is_number_integer()) return false;
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > INT64_MAX) out = largestCount;
    else out = bounded(v.get<std::int64_t>());
    return true;
}

template <class T, class Read>
void readMap(const ojson& v, std::map<std::string, T>& out, Read read) {
    out.clear();
    if (!v.is_object()) return;  // null or a wrong type: an empty map
    for (auto it = v.begin(); it != v.end(); ++it) {
        T value{};
        if (read(it.value(), value)) out[it.key()] = std::move(value);
    }
}

}  // namespace

int levelFor(std::int64_t xp) {
    double x = static_cast<double>(std::max<std::int64_t>(xp, 0));
    return static_cast<int>((std::sqrt(x * 4 / 25 + 1) + 1) / 2);
}

std::int64_t levelStart(int level) { return 25LL * level * (level - 1); }
std::int64_t levelNext(int level) { return 25LL * level * (level + 1); }

std::string day(instant t) {
    civilTime c = localTime(t);
    return dateText(c.year, c.month, c.day);
}

void to_json(ojson& j, const badgeView& v) {
    j = ojson::object();
    j["id"] = v.ID;
    j["nom"] = v.Name;
    j["indice"] = v.Hint;
    j["obtenu"] = v.Earned;
}

void to_json(ojson& j, const progressView& v) {
    j = ojson::object();
    j["niveau"] = v.Level;
    j["xp"] = v.XP;
    j["debut_niveau"] = v.LevelStart;
    j["niveau_suivant"] = v.LevelNext;
    j["serie"] = v.Streak;
    j["meilleure_serie"] = v.BestStreak;
    j["bonnes"] = v.Correct;
    j["reponses"] = v.Answered;
    j["defis"] = v.Challenges;
    j["badges"] = v.Badges;
}

void Progress::copyFields(const Progress& o) {
    XP = o.XP;
    Answered = o.Answered;
    Correct = o.Correct;
    ByTheme = o.ByTheme;
    HardCorrect = o.HardCorrect;
    Streak = o.Streak;
    BestStreak = o.BestStreak;
    LastDay = o.LastDay;
    ChallengesWon = o.ChallengesWon;
    Badges = o.Badges;
}

Progress::Progress(const Progress& other) {
    std::lock_guard lock(other.mu);
    copyFields(other);
    store = other.store;
}

Progress& Progress::operator=(const Progress& other) {
    if (this == &other) return *this;
    std::scoped_lock lock(mu, other.mu);
    copyFields(other);
    store = other.store;
    return *this;
}

int Progress::level() const {
    std::lock_guard lock(mu);
    return levelFor(XP);
}

std::int64_t Progress::currentStreak(instant t) const {
    if (LastDay.empty()) return 0;
    return LastDay == day(t) || LastDay == dayBefore(t) ? Streak : 0;
}

namespace {

// Reads the stored record into out (parsed tells whether it was there and read).
// False when the file must not be replaced: a file that could not be read may hold
// anything. A damaged file says nothing, and is kept aside before it is replaced.
bool readStored(const std::filesystem::path& store, Progress& out, bool& parsed) {
    parsed = false;
    auto file = readFile(store);
    if (file.status == readStatus::missing) return true;
    if (file.status == readStatus::unreadable) return false;
    parsed = decodeProgress(file.bytes, out);
    return parsed || keepDamagedCopy(store, file.bytes).ok();
}

}  // namespace

bool Progress::reloadLocked() {
    if (store.empty()) return false;
    Progress fromFile;
    bool parsed = false;
    bool replaceable = readStored(store, fromFile, parsed);
    // Without a readable file, what this record holds is the best knowledge.
    if (parsed) copyFields(fromFile);
    return replaceable;
}

void Progress::writeLocked() const {
    if (store.empty()) return;
    (void)saveFileAtomic(store, progressText(*this));
}

void Progress::save() const {
    if (store.empty()) return;
    fileLock fileGuard(store);
    std::lock_guard lock(mu);
    Progress ignored;
    bool parsed = false;
    if (readStored(store, ignored, parsed)) writeLocked();
}

gains Progress::settle(int levelBefore, instant t, bool save) {
    gains out;
    for (const badge& b : badges()) {
        if (Badges.contains(std::string(b.ID))) continue;
        if (b.earned(*this)) {
            Badges[std::string(b.ID)] = day(t);
            out.badges.push_back(&b);
        }
    }
    if (save) writeLocked();
    int after = levelFor(XP);
    out.level = after > levelBefore ? after : 0;
    return out;
}

gains Progress::recordAnswer(std::string_view theme, bool right, bool hard, instant t) {
    std::optional<fileLock> fileGuard;
    if (!store.empty()) fileGuard.emplace(store);
    std::lock_guard lock(mu);
    bool replaceable = reloadLocked();
    int before = levelFor(XP);
    bump(Answered, 1);
    if (right) {
        bump(Correct, 1);
        bump(ByTheme[std::string(theme)], 1);
        if (hard) {
            bump(HardCorrect, 1);
            bump(XP, hardRightPoints);
        } else {
            bump(XP, rightPoints);
        }
        std::string today = day(t);
        if (LastDay != today) {
            Streak = LastDay == dayBefore(t) ? bounded(Streak + 1) : 1;
            LastDay = today;
            BestStreak = std::max(BestStreak, Streak);
        }
    } else {
        bump(XP, wrongPoints);
    }
    return settle(before, t, replaceable);
}

gains Progress::recordChallenge(instant t) {
    std::optional<fileLock> fileGuard;
    if (!store.empty()) fileGuard.emplace(store);
    std::lock_guard lock(mu);
    bool replaceable = reloadLocked();
    int before = levelFor(XP);
    bump(ChallengesWon, 1);
    bump(XP, challengePoints);
    return settle(before, t, replaceable);
}

progressView Progress::view(instant t) const {
    std::lock_guard lock(mu);
    progressView v;
    v.Level = levelFor(XP);
    v.XP = XP;
    v.LevelStart = levelStart(v.Level);
    v.LevelNext = levelNext(v.Level);
    v.Streak = currentStreak(t);
    v.BestStreak = BestStreak;
    v.Correct = Correct;
    v.Answered = Answered;
    v.Challenges = ChallengesWon;
    for (const badge& b : badges()) {
        auto it = Badges.find(std::string(b.ID));
        v.Badges.push_back({std::string(b.ID), std::string(b.Name), std::string(b.Hint),
                            it == Badges.end() ? std::string() : it->second});
    }
    return v;
}

std::filesystem::path progressPath(const std::filesystem::path& dir) { return dir / "progression.json"; }

std::string progressText(const Progress& p) {
    ojson j = ojson::object();
    j["xp"] = p.XP;
    j["reponses"] = p.Answered;
    j["bonnes"] = p.Correct;
    j["bonnes_par_theme"] = jsonObject(p.ByTheme);
    j["bonnes_difficiles"] = p.HardCorrect;
    j["serie"] = p.Streak;
    j["meilleure_serie"] = p.BestStreak;
    j["dernier_jour"] = p.LastDay;
    j["defis_gagnes"] = p.ChallengesWon;
    j["badges"] = jsonObject(p.Badges);
    return jsonText(j);
}

bool decodeProgress(std::string_view text, Progress& out) {
    ojson j = ojson::parse(text, nullptr, false);
    if (!j.is_object()) return false;
    auto integer = [&](const char* key, std::int64_t& field) {
        auto it = j.find(key);
        if (it != j.end()) readInt(*it, field);
    };
    integer("xp", out.XP);
    integer("reponses", out.Answered);
    integer("bonnes", out.Correct);
    integer("bonnes_difficiles", out.HardCorrect);
    integer("serie", out.Streak);
    integer("meilleure_serie", out.BestStreak);
    integer("defis_gagnes", out.ChallengesWon);
    if (auto it = j.find("dernier_jour"); it != j.end() && it->is_string()) out.LastDay = it->get<std::string>();
    if (auto it = j.find("bonnes_par_theme"); it != j.end()) readMap(*it, out.ByTheme, readInt);
    if (auto it = j.find("badges"); it != j.end())
        readMap(*it, out.Badges, [](const ojson& v, std::string& s) {
            if (!v.is_string()) return false;
            s = v.get<std::string>();
            return true;
        });
    return true;
}

Progress loadProgress(const std::filesystem::path& path) {
    Progress p;
    if (!path.empty()) {
        fileContent file;
        {
            // A writer replacing the file while it is open here would fail on Windows.
            fileLock lock(path);
            file = readFile(path);
        }
        if (file.status == readStatus::ok) decodeProgress(file.bytes, p);  // all or nothing on bad JSON
    }
    p.store = path;
    return p;
}

}  // namespace kalmeo
