/*
 * Keeps a learner's points, answer counts, day streak, challenge wins and badges in memory and in
 * one JSON file that several holders may write. Each change goes through record: under the file's
 * lock and then the record's mutex, the file is read again and copied over the fields, and every
 * change not yet saved is applied on top before the new one, so no holder's progress is lost.
 * Changes that could not be written stay queued in unsaved_ and are replayed at the next record or
 * saveUnsaved. Decoding rates a file whole, partial or unusable, and anything less than whole is
 * kept aside before it is replaced.
 */
#include "quiz/progress.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/dates.hpp"
#include "base/file_lock.hpp"
#include "base/files.hpp"
#include "base/text.hpp"
#include "quiz/badges.hpp"

namespace kalmeo {

namespace {

// Points per event: a right answer, a right answer on a hard question, a wrong answer (still
// rewarded), and a won challenge.
constexpr std::int64_t rightPoints = 10;
constexpr std::int64_t hardRightPoints = 20;
constexpr std::int64_t wrongPoints = 2;
constexpr std::int64_t challengePoints = 30;

// The previous calendar day, in the same text form as day, so that a streak can be told to carry
// on.
std::string dayBefore(instant t) { return dayText(localDay(t) - 1); }

// Counts stop here: far beyond any learner, and far from the 64-bit limit, so that
// adding to a hand-edited count never wraps around.
constexpr std::int64_t largestCount = 1'000'000'000'000'000;

// Brings any count, including a negative hand-edited one, into [0, largestCount].
std::int64_t bounded(std::int64_t n) { return std::clamp<std::int64_t>(n, 0, largestCount); }

// Adds to a count, saturating.
void bump(std::int64_t& count, std::int64_t n) { count = bounded(bounded(count) + n); }

// A count of the file, brought into [0, largestCount]; exact is cleared when it
// had to change.
bool readInt(const ojson& v, std::int64_t& out, bool& exact) {
    auto n = wholeNumber(v, exact);
    if (!n) return false;
    // A value outside the bounds is clamped and marks the read inexact: -5 is stored as 0.
    out = bounded(*n);
    if (out != *n) exact = false;
    return true;
}

// Takes JSON strings only; the flag is unused because a text is never altered.
bool readText(const ojson& v, std::string& out, bool&) {
    if (!v.is_string()) return false;
    out = v.get<std::string>();
    return true;
}

// Fills a map from a JSON object, reading each value with read; a value that fails is dropped and
// clears exact, while the rest are kept. Null gives an empty map without counting as damage; any
// other non-object leaves the map empty and clears exact.
template <class T, class Read>
void readMap(const ojson& v, std::map<std::string, T>& out, bool& exact, Read read) {
    out.clear();
    if (v.is_null()) return;  // an empty map
    if (!v.is_object()) {
        exact = false;
        return;
    }
    for (auto it = v.begin(); it != v.end(); ++it) {
        T value{};
        if (read(it.value(), value, exact)) out[it.key()] = std::move(value);
        else exact = false;
    }
}

}  // namespace

// Inverts levelStart: level L begins at 25·L·(L−1) points, so L is (√(4x/25 + 1) + 1)/2 rounded
// down. For 150 points: 4·150/25 + 1 = 25, √25 = 5, (5 + 1)/2 = 3. Negative points count as 0,
// giving level 1.
int levelFor(std::int64_t xp) {
    double x = static_cast<double>(std::max<std::int64_t>(xp, 0));
    return static_cast<int>((std::sqrt(x * 4 / 25 + 1) + 1) / 2);
}

// For level 1 these give 0 and 50, where level 2 begins.
std::int64_t levelStart(int level) { return 25LL * level * (level - 1); }
std::int64_t levelNext(int level) { return 25LL * level * (level + 1); }

std::string day(instant t) { return dayText(localDay(t)); }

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
    // Written through the badgeView overload above.
    j["badges"] = v.Badges;
}

// Copies the stored fields only: store, lockWait, the mutex and the pending changes are left
// alone, which lets mergeFileLocked take in a file without losing the queue.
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
    // Only other's mutex is taken: the object being built is not shared yet and its own mutex is
    // new.
    std::lock_guard lock(other.mu);
    copyFields(other);
    store = other.store;
    lockWait = other.lockWait;
    unsaved_ = other.unsaved_;
    saved_ = other.saved_;
}

Progress& Progress::operator=(const Progress& other) {
    // Checked first, since otherwise scoped_lock would be given the same mutex twice.
    if (this == &other) return *this;
    // scoped_lock takes both mutexes without a fixed order, so two assignments in opposite
    // directions cannot deadlock each other.
    std::scoped_lock lock(mu, other.mu);
    copyFields(other);
    store = other.store;
    lockWait = other.lockWait;
    unsaved_ = other.unsaved_;
    saved_ = other.saved_;
    return *this;
}

int Progress::level() const {
    std::lock_guard lock(mu);
    return levelFor(XP);
}

// A last right answer yesterday with Streak 4 shows 4 today; two days ago shows 0, though Streak
// itself is only reset by the next right answer.
std::int64_t Progress::currentStreak(instant t) const {
    if (LastDay.empty()) return 0;
    return LastDay == day(t) || LastDay == dayBefore(t) ? Streak : 0;
}

namespace {

// Reads the stored record into out (parsed tells whether it was there and read).
// The error when the file must not be replaced: a file that could not be read may
// hold anything. One that is damaged or read only in part is kept aside first.
result<void> readStored(const std::filesystem::path& store, Progress& out, bool& parsed) {
    parsed = false;
    auto file = readFile(store);
    if (file.status == readStatus::missing) return {};
    if (file.status == readStatus::unreadable) return error{"lecture impossible : " + pathToUtf8(store)};
    // A partial or unusable decode still returns whatever keepDamagedCopy returns once the bytes
    // are kept aside; only a whole decode returns straight away.
    decodeQuality q = decodeProgressText(file.bytes, out);
    parsed = q != decodeQuality::unusable;
    if (q == decodeQuality::whole) return {};
    return keepDamagedCopy(store, file.bytes);
}

}  // namespace

// Takes no lock of its own: the callers hold the file's lock and mu. An empty store means a record
// that is never saved, which counts as success.
result<void> Progress::writeLocked() const {
    if (store.empty()) return {};
    return saveFileAtomic(store, progressText(*this));
}

void Progress::save() const {
    if (store.empty()) return;
    fileLock fileGuard(store, lockWait);
    // When the lock does not come within lockWait, nothing is written.
    if (!fileGuard.held()) return;
    std::lock_guard lock(mu);
    Progress ignored;
    bool parsed = false;
    // No merge here: the read only keeps a damaged file aside and refuses an unreadable one, then
    // the record overwrites the file as it stands in memory.
    if (readStored(store, ignored, parsed)) (void)writeLocked();
}

// Badges already held are never checked again, so each is awarded once, dated the day of t.
// out.level is the new level when XP crossed into a higher one, else 0: levelBefore 2 with 160
// points gives 3.
gains Progress::settle(int levelBefore, instant t) {
    gains out;
    for (const badge& b : badges()) {
        if (Badges.contains(std::string(b.ID))) continue;
        if (b.earned(*this)) {
            Badges[std::string(b.ID)] = day(t);
            out.badges.push_back(&b);
        }
    }
    int after = levelFor(XP);
    out.level = after > levelBefore ? after : 0;
    return out;
}

void Progress::apply(const change& c) {
    // A won challenge is not an answer: one win and 30 points, with the answer counts and the
    // streak untouched.
    if (c.challenge) {
        bump(ChallengesWon, 1);
        bump(XP, challengePoints);
        return;
    }
    bump(Answered, 1);
    if (!c.right) {
        bump(XP, wrongPoints);  // a wrong answer never touches the streak
        return;
    }
    bump(Correct, 1);
    bump(ByTheme[c.theme], 1);
    if (c.hard) {
        bump(HardCorrect, 1);
        bump(XP, hardRightPoints);
    } else {
        bump(XP, rightPoints);
    }
    // The streak moves only on the first right answer of a day: right after the previous day's it
    // grows by one (4 becomes 5), after a gap it restarts at 1. BestStreak never decreases.
    std::string today = day(c.t);
    if (LastDay != today) {
        Streak = LastDay == dayBefore(c.t) ? bounded(Streak + 1) : 1;
        LastDay = today;
        BestStreak = std::max(BestStreak, Streak);
    }
}

result<void> Progress::mergeFileLocked() {
    Progress fromFile;
    bool parsed = false;
    // An unreadable file stops the merge with its error, leaving the fields as they were.
    if (auto read = readStored(store, fromFile, parsed); !read) return read;
    // The file as it is now, then every change of this record it does not hold
    // yet; without a readable file, what this record holds is the best knowledge.
    if (!parsed) return {};
    copyFields(fromFile);
    // Oldest first, as unsaved_ holds them, so streak days are compared in the order they were
    // recorded.
    for (const change& c : unsaved_) {
        apply(c);
        (void)settle(0, c.t);  // celebrated when it was recorded
    }
    return {};
}

gains Progress::record(const change& c) {
    // The file's lock is taken before mu here as in save and saveUnsaved, so the two are always
    // taken in one order.
    std::optional<fileLock> fileGuard;
    if (!store.empty()) fileGuard.emplace(store, lockWait);
    std::lock_guard lock(mu);
    result<void> stored;
    // stored keeps the first failure, a busy lock or an unreadable file; the change is applied in
    // memory either way.
    if (fileGuard) stored = fileGuard->held() ? mergeFileLocked() : result<void>(fileBusyError(store));
    // Measured after the merge, so a level already reached by changes found in the file is not
    // reported again.
    int before = levelFor(XP);
    apply(c);
    gains out = settle(before, c.t);
    // Without a store the change lives only in memory and nothing is queued.
    if (!fileGuard) return out;
    // Queued after the merge so it is not applied twice, and before the write so that a failed
    // write keeps it for replay.
    unsaved_.push_back(c);
    if (stored) stored = writeLocked();
    if (stored) unsaved_.clear();
    saved_ = stored;
    return out;
}

gains Progress::recordAnswer(std::string_view theme, bool right, bool hard, instant t) {
    // The fields in declaration order: challenge, theme, right, hard, t.
    return record({false, std::string(theme), right, hard, t});
}

gains Progress::recordChallenge(instant t) { return record({true, {}, false, false, t}); }

result<void> Progress::lastSave() const {
    std::lock_guard lock(mu);
    return saved_;
}

bool Progress::hasUnsaved() const {
    std::lock_guard lock(mu);
    return !unsaved_.empty();
}

result<void> Progress::saveUnsaved() {
    // hasUnsaved is checked first so that an empty queue never waits for the file's lock.
    if (store.empty() || !hasUnsaved()) return {};
    fileLock fileGuard(store, lockWait);
    std::lock_guard lock(mu);
    // Checked again under mu: another thread may have saved the queue in between.
    if (unsaved_.empty()) return {};
    result<void> stored = fileGuard.held() ? mergeFileLocked() : result<void>(fileBusyError(store));
    if (stored) stored = writeLocked();
    if (stored) unsaved_.clear();
    saved_ = stored;
    return stored;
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
    // Every badge of the table, in its order, with Earned empty when it is not held.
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

decodeQuality decodeProgressText(std::string_view text, Progress& out) {
    // Parsed without exceptions: text that is not JSON, or JSON that is not an object, is
    // unusable.
    ojson j = ojson::parse(text, nullptr, false);
    if (!j.is_object()) return decodeQuality::unusable;
    bool exact = true;
    // A missing key keeps the field's value and does not count as damage; a present one that does
    // not read clears exact.
    auto integer = [&](const char* key, std::int64_t& field) {
        auto it = j.find(key);
        if (it != j.end() && !readInt(*it, field, exact)) exact = false;
    };
    integer("xp", out.XP);
    integer("reponses", out.Answered);
    integer("bonnes", out.Correct);
    integer("bonnes_difficiles", out.HardCorrect);
    integer("serie", out.Streak);
    integer("meilleure_serie", out.BestStreak);
    integer("defis_gagnes", out.ChallengesWon);
    if (auto it = j.find("dernier_jour"); it != j.end() && !readText(*it, out.LastDay, exact)) exact = false;
    if (auto it = j.find("bonnes_par_theme"); it != j.end()) readMap(*it, out.ByTheme, exact, readInt);
    if (auto it = j.find("badges"); it != j.end()) readMap(*it, out.Badges, exact, readText);
    // A member this version does not know would be lost by the next save.
    static constexpr std::string_view known[] = {"xp", "reponses", "bonnes", "bonnes_par_theme",
                                                 "bonnes_difficiles", "serie", "meilleure_serie", "dernier_jour",
                                                 "defis_gagnes", "badges"};
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find(std::begin(known), std::end(known), it.key()) == std::end(known)) exact = false;
    return exact ? decodeQuality::whole : decodeQuality::partial;
}

bool decodeProgress(std::string_view text, Progress& out) {
    // True for a whole and for a partial decode.
    return decodeProgressText(text, out) != decodeQuality::unusable;
}

namespace {

Progress readUnder(const std::filesystem::path& path) {
    // Decoded over a fresh record; store is set even when the file is missing or unreadable, so
    // the record saves there from its first change.
    Progress p;
    auto file = readFile(path);
    if (file.status == readStatus::ok) decodeProgress(file.bytes, p);  // all or nothing on bad JSON
    p.store = path;
    return p;
}

}  // namespace

Progress loadProgress(const std::filesystem::path& path) {
    // An empty path gives a record without a store, which is never saved.
    if (path.empty()) return Progress();
    // A writer replacing the file while it is open here would have to try again on
    // Windows: the lock is taken when it is free, and never waited for.
    fileLock lock(path, duration(0));
    // Whether the lock was held is not checked: the file is read either way.
    return readUnder(path);
}

result<Progress> readProgress(const std::filesystem::path& path, duration wait) {
    if (path.empty()) return Progress();
    fileLock lock(path, wait);
    // Unlike loadProgress, a lock that does not come within wait gives an error instead of a read.
    if (!lock.held()) return fileBusyError(path);
    return readUnder(path);
}

}  // namespace kalmeo
