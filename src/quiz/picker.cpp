/*
 * Picks quiz questions from the bank, the home country's pack and the learner's job, and keeps the
 * history of when each bank question was last asked. pick loads the history once, sorts the
 * enabled questions into fresh, stale and recent, gives the priority themes their chance first,
 * then a hard or easy pool by level, sometimes a generated question instead. Every bank pick goes
 * through persistAt, which marks the key unsaved and merges it into the file under its lock. Keys
 * that fail to save stay in unsaved_, so their in-memory times win over the file's until a later
 * save succeeds.
 */
#include "quiz/picker.hpp"

#include <algorithm>

#include "base/file_lock.hpp"
#include "base/files.hpp"
#include "base/random.hpp"
#include "base/text.hpp"
#include "content/countries.hpp"
#include "content/generators.hpp"
#include "content/ids.hpp"

namespace kalmeo {

namespace {

struct freshStale {
    std::vector<const Question*> fresh, stale;
    // Never-asked questions win; stale ones serve only when no fresh one is left.
    const std::vector<const Question*>& preferred() const { return fresh.empty() ? stale : fresh; }
};

// The list must not be empty; every caller checks this first.
const Question* anyOf(const std::vector<const Question*>& list) { return list[randomIndex(list.size())]; }

// A theme missing from the map counts as disabled, the same as one set to false.
bool enabled(const themeSet& themes, std::string_view theme) {
    auto it = themes.find(theme);
    return it != themes.end() && it->second;
}

}  // namespace

// The order is bank first, then the home country's pack, then the job's questions; 64 extra slots
// are reserved for those two packs.
std::vector<const Question*> questionsInPlay(const audience& who) {
    std::vector<const Question*> out;
    out.reserve(bank().size() + 64);
    for (const auto& q : bank()) out.push_back(&q);
    if (who.home)
        if (auto pack = countryPacks().find(who.home->Code); pack != countryPacks().end())
            for (const auto& q : pack->second.Questions) out.push_back(&q);
    if (const job* j = jobByID(who.job))
        for (const auto& q : j->Questions) out.push_back(&q);
    return out;
}

instant quizPicker::now() const { return nowFunc ? nowFunc() : kalmeo::now(); }

int quizPicker::playerLevel() const { return level ? level() : 1; }

// An empty store counts as loaded with nothing read. When the lock does not come, loaded stays
// false, so the next call retries. A missing or unreadable file is not an error: the history held
// in memory is kept.
result<void> quizPicker::load() {
    if (loaded || store.empty()) {
        loaded = true;
        return {};
    }
    fileLock lock(store, lockWait);
    if (!lock.held()) return fileBusyError(store);
    loaded = true;
    auto file = readFile(store);
    if (file.status != readStatus::ok) return {};
    seenTable stored;
    decodeHistory(file.bytes, stored);
    // Keys picked while the file could not be read keep their own times.
    for (auto& [key, at] : stored)
        if (!unsaved_.contains(key)) seen[key] = at;
    return {};
}

// The file is reread under the lock, so times that other pickers wrote since this one loaded are
// merged in rather than overwritten.
result<void> quizPicker::save() {
    if (store.empty()) return {};
    fileLock lock(store, lockWait);
    if (!lock.held()) return fileBusyError(store);
    auto file = readFile(store);
    // A file that could not be read is left alone: the entries stay unsaved and the
    // next save tries again.
    if (file.status == readStatus::unreadable) return error{"lecture impossible : " + pathToUtf8(store)};
    if (file.status == readStatus::ok) {
        seenTable stored;
        // What cannot be taken in is kept aside before the file is replaced.
        if (decodeHistory(file.bytes, stored) != decodeQuality::whole)
            if (auto kept = keepDamagedCopy(store, file.bytes); !kept) return kept;
        for (auto& [key, at] : stored)
            if (!unsaved_.contains(key)) seen[key] = at;
    }
    auto saved = saveFileAtomic(store, historyText(seen));
    // unsaved_ is cleared only once the write succeeds, so a failed write leaves every key for the
    // next save.
    if (saved) unsaved_.clear();
    return saved;
}

void quizPicker::persistAt(const std::string& key, std::int64_t seconds) {
    seen[key] = seconds;
    unsaved_.insert(key);
    (void)save();  // history write errors cost nothing but a repeat: the key stays unsaved
}

void quizPicker::persist(const std::string& key) { persistAt(key, now().unixSeconds()); }

// Only bank picks are recorded; a generated question leaves the history unchanged.
std::optional<Question> quizPicker::pick(const themeSet& themes, const audience& who) {
    (void)load();  // without the file, the history held here still serves
    const std::int64_t t = now().unixSeconds();

    std::vector<const Question*> active;
    freshStale pools[2];  // [hard]
    std::map<std::string_view, freshStale> priority;
    for (const Question* item : questionsInPlay(who)) {
        const Question& q = *item;
        if (!enabled(themes, q.Theme)) continue;
        active.push_back(&q);
        const std::string key = q.key();
        auto it = seen.find(key);
        bool fresh = it == seen.end();
        // A question asked less than two weeks ago stays in active but joins no pool, so it can
        // only come back through the longest-ago fallback.
        if (!fresh && t - it->second < staleAfterSeconds) continue;  // recent
        auto& pool = pools[hardKeys().contains(key) ? 1 : 0];
        (fresh ? pool.fresh : pool.stale).push_back(&q);
        // A priority-theme question sits both in its hard or easy pool and in its theme's own
        // pools.
        for (const auto& p : priorityThemes)
            if (q.Theme == p.theme) {
                auto& own = priority[p.theme];
                (fresh ? own.fresh : own.stale).push_back(&q);
            }
    }

    std::vector<const generator*> gens;
    for (const auto& g : generators())
        if (enabled(themes, g.theme)) gens.push_back(&g);

    // Every bank pick is stamped with the same t used for the freshness tests above.
    auto take = [&](const std::vector<const Question*>& list) {
        const Question* q = anyOf(list);
        persistAt(q->key(), t);
        return *q;
    };

    // Themes get their chance in array order: "pays" is taken 25% of the time when it has
    // questions, then "metier" 30% of the remaining time.
    for (const auto& p : priorityThemes) {
        auto it = priority.find(p.theme);
        if (it == priority.end()) continue;
        const auto& list = it->second.preferred();
        if (!list.empty() && uniform01() < p.chance) return take(list);
    }

    double u = uniform01();
    int lvl = playerLevel();
    // The hard share is 0.3 at level 1, 0.6 at level 3, and from level 5 on it is capped at 0.85,
    // since 0.3 + 0.15 × 4 = 0.9.
    bool wantHard = u < std::min(0.85, 0.3 + 0.15 * std::max(lvl - 1, 0));
    const freshStale& wanted = pools[wantHard ? 1 : 0];
    const freshStale& other = pools[wantHard ? 0 : 1];
    const std::vector<const Question*>* pool = &wanted.fresh;
    // The fallbacks run from the wanted pool's fresh, to its stale, to the other pool's fresh,
    // then its stale.
    if (pool->empty()) pool = &wanted.stale;
    if (pool->empty()) pool = &other.fresh;
    if (pool->empty()) pool = &other.stale;

    // With no bank question available, an enabled generator is always used; otherwise it is used
    // one time in four.
    if (!gens.empty() && (pool->empty() || uniform01() < 0.25)) return gens[randomIndex(gens.size())]->make();

    if (!pool->empty()) return take(*pool);
    if (active.empty()) return std::nullopt;

    // Everything in play was asked within two weeks: the longest-ago questions.
    std::int64_t oldest = INT64_MAX;
    // Every active question must be recent here, since a fresh or stale one would have filled a
    // pool, so each key is in seen and at cannot throw.
    for (const Question* q : active) oldest = std::min(oldest, seen.at(q->key()));
    std::vector<const Question*> longestAgo;
    for (const Question* q : active)
        if (seen.at(q->key()) == oldest) longestAgo.push_back(q);
    return take(longestAgo);
}

}  // namespace kalmeo
