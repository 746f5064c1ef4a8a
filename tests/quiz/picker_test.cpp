/*
 * Tests quizPicker: how often it draws from each theme, from hard or plain bank questions and from
 * generators, and how it keeps its history in a JSON file. pickerAt fixes the clock and the player
 * level. pickMany puts the history back before every draw, so every draw sees the same state, and
 * the tallied shares estimate the picker's odds within the stated tolerances. The recency tests
 * move seen times around a 14-day window. The history tests write the file with saveFileAtomic and
 * then check the bytes after a pick or a save. They also check the ".abime" copy kept of damaged
 * input, a single read per picker, and how two pickers writing the same file merge.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "base/files.hpp"
#include "quiz/picker.hpp"
#include "quiz_fixtures.hpp"

namespace kalmeo {
namespace picker_test {

using namespace std::string_literals;

// Every history time below is an offset from s0, the fixed "now" of every picker.
const instant t0 = utcInstant(2026, 9, 1, 12, 0, 0);
const std::int64_t s0 = t0.unixSeconds();
constexpr std::int64_t day = 24 * 3600;

// With a store path, reading the file is left to the test or to the first pick.
quizPicker pickerAt(instant t, int level = 1, std::filesystem::path store = {}) {
    quizPicker p;
    p.store = std::move(store);
    p.nowFunc = [t] { return t; };
    p.level = [level] { return level; };
    if (p.store.empty()) p.load();  // no file: the history is what each test puts in seen
    return p;
}

// Keeps activeBank's order, filtered to one theme.
std::vector<Question> bankOf(std::string_view theme, const audience& who = {}) {
    std::vector<Question> out;
    for (const auto& q : activeBank(who))
        if (q.Theme == theme) out.push_back(q);
    return out;
}

struct shares {
    int picks = 0, generated = 0, hard = 0;
    std::map<std::string, int> byTheme;
    double generatedShare() const { return double(generated) / picks; }
    // Hard questions are counted among bank picks only: 4000 picks with 1000 generated and 900
    // hard give 900 / 3000 = 0.30.
    double hardShareOfBank() const { return double(hard) / (picks - generated); }
    double theme(const std::string& t) const {
        auto it = byTheme.find(t);
        return it == byTheme.end() ? 0 : double(it->second) / picks;
    }
};

// Picks n times, putting the history back to `history` before each pick.
shares pickMany(quizPicker& p, const themeSet& themes, int n, const seenTable& history = {},
                const audience& who = {}) {
    // Any picked key outside the active bank is tallied as generated.
    const std::set<std::string> bankKeys = testing::activeKeys(who);
    shares s;
    for (int i = 0; i < n; ++i) {
        // A pick stamps the chosen key with "now", which would otherwise make that question recent
        // for the next draw.
        p.seen = history;
        auto q = p.pick(themes, who);
        // A draw that yields nothing is not tallied, so picks can end below n.
        if (!q) continue;
        ++s.picks;
        ++s.byTheme[q->Theme];
        if (!bankKeys.contains(q->key())) ++s.generated;
        else if (q->hard()) ++s.hard;
    }
    return s;
}

TEST(QuizPicker, QuestionsInPlayFollowTheActiveBank) {
    struct row {
        const char* country;
        const char* job;
    };
    for (row r : {row{"", ""}, row{"ML", "compta"}, row{"SN", "informatique"}, row{"DE", "soins"}}) {
        const audience who = testing::homeAndJob(r.country, r.job);
        std::vector<Question> expected = activeBank(who);
        std::vector<const Question*> inPlay = questionsInPlay(who);
        ASSERT_EQ(inPlay.size(), expected.size()) << r.country << " " << r.job;
        // Same questions in the same order as activeBank.
        for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(*inPlay[i], expected[i]) << i;
    }
}

TEST(QuizPicker, FreshCultureAtLevelOne) {
    ASSERT_FALSE(bankOf("culture").empty());
    quizPicker p = pickerAt(t0);
    shares s = pickMany(p, {{"culture", true}}, 4000);
    EXPECT_EQ(s.picks, 4000);
    // At level one with a fresh history, about a quarter of picks are generated and 30% of bank
    // picks are hard.
    EXPECT_NEAR(s.generatedShare(), 0.25, 0.035);
    EXPECT_NEAR(s.hardShareOfBank(), 0.30, 0.04);
    EXPECT_EQ(s.theme("culture"), 1.0);
}

TEST(QuizPicker, HardShareGrowsWithTheLevel) {
    // "informatique" has no generator: every pick comes from the bank.
    struct row {
        int level;
        double hard;
    };
    // Level 9 expects the same 0.85 as level 5, so the hard share stops rising at that level.
    for (row r : {row{1, 0.30}, row{2, 0.45}, row{3, 0.60}, row{4, 0.75}, row{5, 0.85}, row{9, 0.85}}) {
        quizPicker p = pickerAt(t0, r.level);
        shares s = pickMany(p, {{"informatique", true}}, 1500);
        EXPECT_EQ(s.generated, 0);
        EXPECT_NEAR(s.hardShareOfBank(), r.hard, 0.05) << "level " << r.level;
    }
    quizPicker noLevel = pickerAt(t0);
    // With no level function, the picker plays as level one.
    noLevel.level = nullptr;
    EXPECT_EQ(noLevel.playerLevel(), 1);
    EXPECT_NEAR(pickMany(noLevel, {{"informatique", true}}, 1500).hardShareOfBank(), 0.30, 0.05);
}

TEST(QuizPicker, HardWishFallsBackToTheOtherKind) {
    auto sante = bankOf("sante");
    // A time of zero leaves that kind of question out of the history, so it counts as never seen.
    auto history = [&](std::int64_t hardAt, std::int64_t plainAt) {
        seenTable h;
        for (const auto& q : sante) {
            std::int64_t at = q.hard() ? hardAt : plainAt;
            if (at) h[q.key()] = at;
        }
        return h;
    };
    struct row {
        const char* name;
        seenTable history;
        double hard;
    };
    const row rows[] = {
        {"hard recent, plain fresh", history(s0 - day, 0), 0.0},
        {"hard recent, plain stale", history(s0 - day, s0 - 20 * day), 0.0},
        {"hard stale before plain fresh", history(s0 - 20 * day, 0), 0.85},
    };
    for (const row& r : rows) {
        quizPicker p = pickerAt(t0, 6);
        shares s = pickMany(p, {{"sante", true}}, 1500, r.history);
        EXPECT_EQ(s.picks, 1500) << r.name;
        EXPECT_NEAR(s.hardShareOfBank(), r.hard, 0.05) << r.name;
    }
}

TEST(QuizPicker, PersonalThemesHaveAHeadStart) {
    const audience who = testing::homeAndJob("ML", "compta");
    auto count = [&who](std::string_view theme, bool hard) {
        int n = 0;
        for (const auto& q : bankOf(theme, who)) n += q.hard() == hard;
        return n;
    };
    ASSERT_GT(count("pays", false) + count("pays", true), 0);
    ASSERT_GT(count("metier", false), 0);
    // The expected shares are built from these constants: cp for the first "pays" step, cm for the
    // "metier" step, then g for generated and h for hard within the pools.
    const double h = 0.3, g = 0.25, cp = 0.25, cm = 0.3;
    double hardAll = count("pays", true) + count("metier", true) + count("culture", true);
    double plainAll = count("pays", false) + count("metier", false) + count("culture", false);
    // The personal step first, then the general pools, which hold these questions too.
    auto poolShare = [&](std::string_view t) {
        return (1 - g) * (h * count(t, true) / hardAll + (1 - h) * count(t, false) / plainAll);
    };
    // pays = 0.25 + 0.75 * 0.7 * poolShare("pays"), since a pool draw can also land on a "pays"
    // question.
    double pays = cp + (1 - cp) * (1 - cm) * poolShare("pays");
    double metier = (1 - cp) * cm + (1 - cp) * (1 - cm) * poolShare("metier");

    quizPicker p = pickerAt(t0);
    shares s = pickMany(p, {{"pays", true}, {"metier", true}, {"culture", true}}, 4000, {}, who);
    EXPECT_NEAR(s.theme("pays"), pays, 0.03);
    EXPECT_NEAR(s.theme("metier"), metier, 0.03);
    // 0.75 * 0.7 * 0.25 = 0.13125 of picks are generated.
    EXPECT_NEAR(s.generatedShare(), (1 - cp) * (1 - cm) * g, 0.03);

    // Once every "pays" question is recent, only the pools and generators remain.
    seenTable history;
    // Every "pays" question seen a day ago leaves none of them eligible.
    for (const auto& q : bankOf("pays", who)) history[q.key()] = s0 - day;
    shares later = pickMany(p, {{"pays", true}, {"culture", true}}, 500, history, who);
    EXPECT_EQ(later.theme("pays"), 0.0);
}

TEST(QuizPicker, CodeOnlyTurnsToGeneratorsWhenTheBankIsRecent) {
    quizPicker p = pickerAt(t0);
    shares fresh = pickMany(p, {{"code", true}}, 3000);
    EXPECT_NEAR(fresh.generatedShare(), 0.25, 0.035);

    seenTable recent;
    // Thirteen days is still inside the window, so every one of the 300 picks is generated.
    for (const auto& q : bankOf("code")) recent[q.key()] = s0 - 13 * day;
    shares later = pickMany(p, {{"code", true}}, 300, recent);
    EXPECT_EQ(later.generated, 300);
}

TEST(QuizPicker, FourteenDaysToTheSecond) {
    // "culture" has generators: with nothing eligible in the bank, every pick is generated.
    auto culture = bankOf("culture");
    const std::string x = culture.front().key();
    struct row {
        std::int64_t seenAt;
        bool eligible;
    };
    // Exactly 14 days old is eligible again; one second younger is not.
    for (row r : {row{s0 - 14 * day, true}, row{s0 - 14 * day + 1, false}, row{s0 - 30 * day, true}}) {
        seenTable history;
        for (const auto& q : culture) history[q.key()] = s0 - day;
        history[x] = r.seenAt;
        quizPicker p = pickerAt(t0);
        shares s = pickMany(p, {{"culture", true}}, 300, history);
        int bankPicks = s.picks - s.generated;
        // About three picks in four come from the bank when the question is eligible.
        if (r.eligible) {
            // The expected value is about 225 of 300, so more than 100 leaves a wide margin.
            EXPECT_GT(bankPicks, 100) << "seen at " << r.seenAt - s0;
        } else {
            EXPECT_EQ(bankPicks, 0) << "seen at " << r.seenAt - s0;
        }
    }
}

TEST(QuizPicker, FallsBackToTheQuestionShownLongestAgo) {
    auto sante = bankOf("sante");
    ASSERT_GE(sante.size(), 3u);
    seenTable history;
    for (const auto& q : sante) history[q.key()] = s0 - day;
    const std::string a = sante[1].key(), b = sante[2].key();
    // Every question is recent, but a and b are older than the rest (5 days against 1), so only
    // these two can come out.
    history[a] = history[b] = s0 - 5 * day;
    quizPicker p = pickerAt(t0);
    std::set<std::string> picked;
    for (int i = 0; i < 200; ++i) {
        p.seen = history;
        auto q = p.pick({{"sante", true}}, audience{});
        ASSERT_TRUE(q);
        picked.insert(q->key());
        // The pick stamps the chosen key with the current time.
        EXPECT_EQ(p.seen.at(q->key()), s0);
    }
    EXPECT_EQ(picked, (std::set<std::string>{a, b}));
}

TEST(QuizPicker, NothingToPick) {
    const audience who = testing::homeAndJob("DE", "");  // no pack, no job
    struct row {
        const char* name;
        themeSet themes;
    };
    const row rows[] = {
        {"no theme", {}},
        {"all disabled", {{"culture", false}, {"code", false}}},
        {"no job", {{"metier", true}}},
        {"a country without a pack", {{"pays", true}}},
        {"an unknown theme", {{"cuisine", true}}},
    };
    for (const row& r : rows) {
        quizPicker p = pickerAt(t0);
        EXPECT_FALSE(p.pick(r.themes, who)) << r.name;
        // A failed pick leaves the history untouched.
        EXPECT_TRUE(p.seen.empty()) << r.name;
    }
}

TEST(QuizHistory, ExactBytes) {
    testing::scratchDir dir;
    quizPicker p;
    p.store = quizHistoryPath(dir.path());
    // The "s" literals keep the embedded null that ends each question's first part.
    p.seen = {
        {"Que fait <b> & co ?\0"s, 5},
        {"A\0"s, 1700000000},
        {"Qu'affiche ce code Python ?\0print(1)\nprint(2)"s, 1700000100},
    };
    p.save();
    EXPECT_EQ(readFile(dir.path() / "quiz_historique.json").bytes,
              R"x({"A\u0000":1700000000,"Qu'affiche ce code Python ?\u0000print(1)\nprint(2)":1700000100,)x"
              R"x("Que fait \u003cb\u003e \u0026 co ?\u0000":5})x");
    // Read back, the keys are the same bytes.
    EXPECT_EQ(decodeHistory(readFile(p.store).bytes), p.seen);
}

TEST(QuizHistory, BankPickIsSavedAndGeneratedOnesAreNot) {
    testing::scratchDir dir;
    quizPicker p = pickerAt(t0, 1, quizHistoryPath(dir.path()));
    ASSERT_TRUE(saveFileAtomic(p.store, R"({"une question disparue\u0000":123})").ok());
    auto q = p.pick({{"sante", true}}, audience{});
    ASSERT_TRUE(q);
    // An entry that matches no question is kept, and the new pick is added at s0.
    seenTable expected = {{"une question disparue\0"s, 123}, {q->key(), s0}};
    EXPECT_EQ(decodeHistory(readFile(p.store).bytes), expected);

    // Only generated questions once the bank is recent: the file stays as it is.
    quizPicker code = pickerAt(t0, 1, p.store);
    code.load();
    // Marking the whole "code" bank as seen a day ago means every later pick is generated.
    for (const auto& c : bankOf("code")) code.seen[c.key()] = s0 - day;
    code.save();
    std::string before = readFile(p.store).bytes;
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(code.pick({{"code", true}}, audience{}));
    // Generated picks never touch the file, so its bytes stay as they were.
    EXPECT_EQ(readFile(p.store).bytes, before);
}

TEST(QuizHistory, DamagedFileReadsAsEmptyAndIsReplaced) {
    struct row {
        const char* text;
        bool keptAside;  // not all of it could be read: the bytes are kept beside the file
    };
    // Every row, the empty text included, expects the unreadable bytes to be kept aside.
    for (const row& r : {row{"n'importe quoi", true}, row{"[1, 2, 3]", true}, row{R"({"a": "b"})", true},
                         row{"", true}}) {
        testing::scratchDir dir;
        quizPicker p = pickerAt(t0, 1, quizHistoryPath(dir.path()));
        ASSERT_TRUE(saveFileAtomic(p.store, r.text).ok());
        p.load();
        EXPECT_TRUE(p.seen.empty()) << r.text;
        auto q = p.pick({{"sante", true}}, audience{});
        ASSERT_TRUE(q);
        // After the pick, the file holds only the new key.
        EXPECT_EQ(decodeHistory(readFile(p.store).bytes), (seenTable{{q->key(), s0}})) << r.text;
        auto aside = readFile(dir.path() / "quiz_historique.json.abime");
        EXPECT_EQ(aside.status, r.keptAside ? readStatus::ok : readStatus::missing) << r.text;
        if (r.keptAside) {
            EXPECT_EQ(aside.bytes, r.text);
        }
    }
}

TEST(QuizHistory, FileThatCannotBeReadIsNeverReplaced) {
    testing::scratchDir dir;
    auto path = quizHistoryPath(dir.path());
    // The case needs a path that exists but cannot be read.
    if (!testing::makeUnreadable(path)) GTEST_SKIP() << "no symbolic links here";
    quizPicker p = pickerAt(t0, 1, path);
    ASSERT_TRUE(p.pick({{"sante", true}}, audience{}));
    // The path is still a symbolic link, so the pick did not write over it.
    EXPECT_TRUE(std::filesystem::is_symlink(path));
}

// One damaged member costs that member alone, and the file is kept aside before
// the next save replaces it.
TEST(QuizHistory, OnlyABadMemberIsSkippedAndTheFileIsKeptAside) {
    struct row {
        const char* name;
        const char* text;
        seenTable read;
        bool keptAside;
    } rows[] = {
        {"sound", R"({"a":1,"b":2})", {{"a", 1}, {"b", 2}}, false},
        {"a string in the middle", R"({"a":1,"b":"x","c":3})", {{"a", 1}, {"c", 3}}, true},
        {"an object in the middle", R"({"a":1,"b":{},"c":3})", {{"a", 1}, {"c", 3}}, true},
        {"a time with a fraction", R"({"a":1.5,"b":2})", {{"a", 1}, {"b", 2}}, true},
        {"a whole time written with a fraction", R"({"a":1.0,"b":2})", {{"a", 1}, {"b", 2}}, false},
        {"beyond the range", R"({"a":1,"b":18446744073709551615})", {{"a", 1}, {"b", INT64_MAX}}, true},
        {"empty", "{}", {}, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The text is decoded on its own first, then through a picker that saves over it.
        EXPECT_EQ(decodeHistory(r.text), r.read);
        testing::scratchDir dir;
        quizPicker p = pickerAt(t0, 1, quizHistoryPath(dir.path()));
        ASSERT_TRUE(saveFileAtomic(p.store, r.text).ok());
        auto q = p.pick({{"sante", true}}, audience{});
        ASSERT_TRUE(q);
        seenTable expected = r.read;
        expected[q->key()] = s0;
        EXPECT_EQ(decodeHistory(readFile(p.store).bytes), expected);
        auto aside = readFile(dir.path() / "quiz_historique.json.abime");
        EXPECT_EQ(aside.status, r.keptAside ? readStatus::ok : readStatus::missing);
        if (r.keptAside) {
            EXPECT_EQ(aside.bytes, r.text);
        }
    }
}

TEST(QuizHistory, FileIsReadOncePerPicker) {
    testing::scratchDir dir;
    quizPicker p = pickerAt(t0, 1, quizHistoryPath(dir.path()));
    ASSERT_TRUE(saveFileAtomic(p.store, R"({"x":1})").ok());
    p.load();
    ASSERT_TRUE(saveFileAtomic(p.store, R"({"x":2,"y":3})").ok());
    p.load();
    // The second load is ignored, so the first content stays in memory.
    EXPECT_EQ(p.seen, (seenTable{{"x", 1}}));
}

TEST(QuizHistory, WritersKeepEachOthersEntries) {
    testing::scratchDir dir;
    auto path = quizHistoryPath(dir.path());
    ASSERT_TRUE(saveFileAtomic(path, R"({"k1":100})").ok());

    quizPicker app = pickerAt(t0, 1, path);  // the long-lived one: reads the file once
    app.load();
    EXPECT_EQ(app.seen, (seenTable{{"k1", 100}}));

    // A second picker writes ten seconds later into the same file.
    quizPicker request = pickerAt(t0 + 10s, 1, path);  // a learning request in between
    request.persist("k1");
    request.persist("k2");

    // The save merges the file: k1 and k2 keep the other writer's times and k3 gets s0.
    app.persist("k3");
    EXPECT_EQ(decodeHistory(readFile(path).bytes), (seenTable{{"k1", s0 + 10}, {"k2", s0 + 10}, {"k3", s0}}));
    // The application learned of the other entries, and its own later change wins
    // even with an earlier clock.
    EXPECT_EQ(app.seen.at("k1"), s0 + 10);
    app.persist("k1");
    // The change made in the application wins even though its clock, s0, is earlier than s0 + 10.
    EXPECT_EQ(decodeHistory(readFile(path).bytes).at("k1"), s0);
}

}  // namespace picker_test
}  // namespace kalmeo
