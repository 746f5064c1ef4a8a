/*
 * Checks that the progress and question-history files stay consistent when the application's
 * in-memory records, learning-tab calls and several threads all write them. The application side
 * holds a Progress or quizPicker loaded once. Learning calls read and write the file directly, so
 * each save has to merge with what is already on disk. Other tests show a damaged file does not
 * roll back the application's totals. With lockWait at zero, answers and picks made while the file
 * is locked or unwritable stay in memory, and saveUnsaved or save later merges them in.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <thread>

#include "base/file_lock.hpp"
#include "base/files.hpp"
#include "overlay/break_state.hpp"
#include "quiz/learning.hpp"
#include "quiz_fixtures.hpp"

namespace kalmeo {
namespace shared_files_test {

namespace fs = std::filesystem;
using testing::plainQuestion;

const instant t0 = utcInstant(2026, 10, 5, 14, 0, 0);

// The application loads its progress once; a learning answer saved meanwhile must
// survive the application's next answer, and the other way round.
TEST(SharedFiles, AnswersFromABreakAndFromTheLearningTabBothCount) {
    testing::scratchDir dir;
    // The application loads before any learning answer exists and shares its Progress so the
    // break's quiz writes through the same record.
    auto app = std::make_shared<Progress>(loadProgress(progressPath(dir.path())));

    recordLearningAnswer(plainQuestion(1, "code"), true, t0, dir.path());
    recordLearningAnswer(plainQuestion(2, "code"), false, t0, dir.path());

    breakState b = newBreakState(t0, 5min, Card{});
    b.startQuiz("pause", testing::plainQuestions());
    ASSERT_TRUE(b.quiz);
    b.quiz->progress = app;
    ASSERT_TRUE(b.answer(b.quiz->cur->answer, t0 + 5s));  // same second as far as the file knows

    recordLearningAnswer(plainQuestion(3, "sante"), true, t0 + 5s, dir.path());

    // The file holds two learning answers, then the break's answer merged on top, then the last
    // learning answer.
    Progress stored = loadProgress(progressPath(dir.path()));
    EXPECT_EQ(stored.Answered, 4);
    EXPECT_EQ(stored.Correct, 3);
    EXPECT_EQ(stored.XP, 32);
    // ByTheme counts correct answers only: "code" has one right and one wrong, so it shows 1. The
    // break's answer is filed under "culture".
    EXPECT_EQ(stored.ByTheme, (std::map<std::string, std::int64_t>{{"code", 1}, {"culture", 1}, {"sante", 1}}));
    EXPECT_EQ(stored.Badges.count("premiere"), 1u);
    // The application's record caught up when it wrote.
    EXPECT_EQ(app->Answered, 3);
    // The view is read from the file, so it includes the fourth answer that the app's record
    // lacks.
    auto view = loadProgressView(t0 + 6s, dir.path());
    ASSERT_TRUE(view.ok()) << view.message();
    EXPECT_EQ(view->Answered, 4);
}

// One thread answers through the application's shared Progress and three through
// recordLearningAnswer. The go flag releases them all together so that their saves overlap.
TEST(SharedFiles, ConcurrentWritersLoseNoAnswer) {
    testing::scratchDir dir;
    auto app = std::make_shared<Progress>(loadProgress(progressPath(dir.path())));
    constexpr int perThread = 25;
    constexpr int learningThreads = 3;
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        while (!go) std::this_thread::yield();
        // Only even i count as correct: i = 0, 2, …, 24 gives 13 of 25.
        for (int i = 0; i < perThread; ++i) app->recordAnswer("culture", i % 2 == 0, false, t0);
    });
    for (int k = 0; k < learningThreads; ++k)
        threads.emplace_back([&, k] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < perThread; ++i) {
                // Threads 1 and 2 both answer "afrique", so that theme is written by two threads
                // at once.
                auto done = recordLearningAnswer(plainQuestion(i, k == 0 ? "code" : "afrique"), true, t0, dir.path());
                EXPECT_TRUE(done.ok()) << done.message();
            }
        });
    go = true;
    for (auto& t : threads) t.join();

    Progress stored = loadProgress(progressPath(dir.path()));
    // 25 answers from each of 4 threads make 100.
    EXPECT_EQ(stored.Answered, perThread * (1 + learningThreads));
    EXPECT_EQ(stored.ByTheme["culture"], (perThread + 1) / 2);
    EXPECT_EQ(stored.ByTheme["code"], perThread);
    EXPECT_EQ(stored.ByTheme["afrique"], 2 * perThread);
    // 13 correct from the culture thread plus 3 × 25 learning answers make 88.
    EXPECT_EQ(stored.Correct, (perThread + 1) / 2 + learningThreads * perThread);
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_NE(e.path().extension(), ".tmp") << "a temporary file is left: " << e.path();
}

TEST(SharedFiles, ConcurrentPickersKeepEveryPickInTheHistory) {
    testing::scratchDir dir;
    const themeSet themes{{"sante", true}, {"numerique", true}};  // no generator: every pick is recorded

    quizPicker app;
    app.store = quizHistoryPath(dir.path());
    constexpr int perThread = 12;
    std::mutex pickedLock;
    std::set<std::string> picked;
    // An ASSERT inside this lambda only returns from the lambda; the mutex guards the set, which
    // is shared by four threads.
    auto note = [&](const std::optional<Question>& q) {
        ASSERT_TRUE(q);
        std::lock_guard lock(pickedLock);
        picked.insert(q->key());
    };
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < perThread; ++i) note(app.pick(themes, audience{}));
    });
    for (int k = 0; k < 3; ++k)
        threads.emplace_back([&] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < perThread; ++i) {
                auto q = pickLearningQuestion(themes, audience{}, dir.path());
                ASSERT_TRUE(q.ok()) << q.message();
                note(*q);
            }
        });
    go = true;
    for (auto& t : threads) t.join();

    seenTable stored = decodeHistory(readFile(quizHistoryPath(dir.path())).bytes);
    ASSERT_FALSE(picked.empty());
    for (const auto& key : picked) EXPECT_TRUE(stored.contains(key)) << key;
    // With the loop above, equal sizes mean the file holds exactly the picked keys and nothing
    // else.
    EXPECT_EQ(stored.size(), picked.size());
}

TEST(SharedFiles, ApplicationRecordIsNotRolledBackByADamagedFile) {
    testing::scratchDir dir;
    auto path = progressPath(dir.path());
    Progress app = loadProgress(path);
    app.recordAnswer("culture", true, false, t0);
    app.recordAnswer("culture", true, false, t0);
    // The file is replaced with unparseable text between the application's answers.
    ASSERT_TRUE(saveFileAtomic(path, "{ abîmé").ok());
    // This save must keep the in-memory totals, 3 answered and 2 correct. Starting over from the
    // damaged file as if it were empty would store 1 and 0.
    app.recordAnswer("culture", false, false, t0);
    Progress stored = loadProgress(path);
    EXPECT_EQ(stored.Answered, 3);
    EXPECT_EQ(stored.Correct, 2);
}

// The break screen's thread never waits for a file: while the progress file is
// held by another program or cannot be written, its answers count in memory, the
// quiz goes on, and they reach the file at the next chance, merged with the rest.
TEST(SharedFiles, TheBreakScreenKeepsAnswersWhileTheFileIsBusyOrUnwritable) {
    testing::scratchDir dir;
    const auto path = progressPath(dir.path());
    fs::path lockFile = path;
    // The lock is a separate file beside the progress file. Holding it here stands in for another
    // program's save in progress.
    lockFile += ".verrou";
    const fs::path away = dir.path() / "ailleurs.json";
    std::intptr_t held = -1;
    struct row {
        const char* name;
        std::function<void()> block, unblock;
    } rows[] = {
        {"lock held elsewhere", [&] { ASSERT_EQ(lockSystemFile(lockFile, duration(0), held), systemLock::held); },
         [&] { unlockSystemFile(held); }},
        {"a folder in the file's place",
         [&] {
             // Moving the file aside and putting a non-empty folder at its path makes every write
             // to it fail.
             fs::rename(path, away);
             fs::create_directories(path / "dedans");
         },
         [&] {
             // Unblocking restores the file as it was, including the learning answer saved before
             // blocking.
             fs::remove_all(path);
             fs::rename(away, path);
         }},
    };
    auto app = std::make_shared<Progress>(loadProgress(path));
    // A zero wait makes a busy lock fail at once instead of blocking the quiz.
    app->lockWait = duration(0);
    int expected = 0, learned = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row first stores a learning answer in the file, which the later merge must keep.
        ASSERT_TRUE(recordLearningAnswer(plainQuestion(expected, "code"), true, t0, dir.path()).ok());
        ++expected;
        ++learned;
        r.block();
        // The in-memory count is taken once the file is blocked, so the check below measures only
        // the break's two answers.
        const std::int64_t known = app->view(t0).Answered;
        breakState b = newBreakState(t0, 5min, Card{});
        b.startQuiz("pause", testing::plainQuestions());
        ASSERT_TRUE(b.quiz);
        b.quiz->progress = app;
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(b.quiz->cur);
            // Answers fall at 10 s and 30 s and advances at 20 s and 40 s, all before the break
            // ends at 5 minutes.
            ASSERT_TRUE(b.answer(b.quiz->cur->answer, t0 + 10s * (2 * i + 1)));
            ++expected;
            b.quiz->advance(t0 + 10s * (2 * i + 2), t0 + 5min);
        }
        EXPECT_TRUE(app->hasUnsaved());
        EXPECT_FALSE(app->lastSave().ok());
        EXPECT_EQ(app->view(t0).Answered, known + 2);  // counted in memory
        r.unblock();
        // While blocked nothing was written, so the file still lacks the break's answers.
        EXPECT_NE(loadProgress(path).Answered, expected);
        auto saved = app->saveUnsaved();
        ASSERT_TRUE(saved.ok()) << saved.message();
        EXPECT_FALSE(app->hasUnsaved());
        // The first row expects 1 learning plus 2 break answers, 3. The second row expects 3 + 1 +
        // 2 = 6.
        EXPECT_EQ(loadProgress(path).Answered, expected);
        // Only learning answers use "code", so this is 1 after the first row and 2 after the
        // second.
        EXPECT_EQ(loadProgress(path).ByTheme["code"], learned);
    }
}

// The same for the history of a break's picker: the pick is made, and saved later.
TEST(SharedFiles, TheBreakScreenPicksWhileTheHistoryIsBusy) {
    testing::scratchDir dir;
    quizPicker app;
    app.store = quizHistoryPath(dir.path());
    app.lockWait = duration(0);
    fs::path lockFile = app.store;
    lockFile += ".verrou";
    std::intptr_t held = -1;
    // The history lock is taken before the pick and released after it, so the pick has to happen
    // without it.
    ASSERT_EQ(lockSystemFile(lockFile, duration(0), held), systemLock::held);
    auto q = app.pick({{"sante", true}}, audience{});
    unlockSystemFile(held);
    ASSERT_TRUE(q);
    EXPECT_TRUE(app.hasUnsaved());
    // The pick is kept in memory only; the history file was never created.
    EXPECT_EQ(readFile(app.store).status, readStatus::missing);
    // With the lock free, the pending pick is written.
    ASSERT_TRUE(app.save().ok());
    EXPECT_FALSE(app.hasUnsaved());
    EXPECT_TRUE(decodeHistory(readFile(app.store).bytes).contains(q->key()));
}

}  // namespace shared_files_test
}  // namespace kalmeo
