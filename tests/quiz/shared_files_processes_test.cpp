/*
 * Checks that two separate processes writing progress, question history and configuration into one
 * folder lose no update and never leave a file unreadable. The parent test starts two copies of
 * the disabled Writer test, passes them the scratch folder as the child argument, waits for both
 * to finish, then checks the totals. Each child runs writesPerChild rounds. A round records a
 * learning answer, saves a history key and makes a locked configuration save, then reads all three
 * files back to confirm they parse. Configuration saves replace each other, so for that file the
 * parent checks which value survived rather than counting.
 */
#include <gtest/gtest.h>

#include "base/files.hpp"
#include "base/json_text.hpp"
#include "child_process.hpp"
#include "panel/settings_state.hpp"
#include "quiz/history.hpp"
#include "quiz/learning.hpp"
#include "quiz_fixtures.hpp"

namespace kalmeo {
namespace shared_files_processes_test {

// Each child runs this many rounds, so the parent expects twice as many answers and history
// entries: 80 for 40.
constexpr int writesPerChild = 40;
const instant t0 = utcInstant(2026, 10, 5, 14, 0, 0);

// The child's side: answers, history entries and configuration saves into the
// folder given by the parent, checking that every file it reads parses.
TEST(SharedFilesAcrossProcesses, DISABLED_Writer) {
    auto arg = testing::childArgument();
    // Being disabled, the Writer test is skipped in a normal run; only a copy started by
    // TotalsAreExact gets the folder argument.
    ASSERT_TRUE(arg) << "started by SharedFilesAcrossProcesses.TotalsAreExact";
    const std::filesystem::path dir = pathFromUtf8(*arg);
    // The process id keeps the two children's keys apart, so a history key such as "<pid>-0" is
    // written once per child and both count.
    const std::string me = std::to_string(currentProcessId());
    quizPicker picker;
    picker.store = quizHistoryPath(dir);
    for (int i = 0; i < writesPerChild; ++i) {
        recordLearningAnswer(testing::plainQuestion(i), true, t0, dir);
        // Process id and round together give every round of either child its own history key.
        picker.persist(me + "-" + std::to_string(i));
        Config c = sanitized(defaultConfig());
        c.Custom = std::vector<std::string>{me + " " + std::to_string(i)};
        auto saved = saveConfigLocked(c, dir);
        ASSERT_TRUE(saved.ok()) << saved.message();

        Progress p;
        // These reads happen while the other child may be writing, so a half-written file would
        // fail to parse here.
        ASSERT_TRUE(decodeProgress(readFile(progressPath(dir)).bytes, p));
        EXPECT_TRUE(ojson::parse(readFile(quizHistoryPath(dir)).bytes, nullptr, false).is_object());
        EXPECT_TRUE(decodeConfig(readFile(configPath(dir)).bytes).ok());
    }
}

TEST(SharedFilesAcrossProcesses, TotalsAreExact) {
    testing::scratchDir dir;
    const std::string folder = pathToUtf8(dir.path());
    std::intptr_t a = testing::startChildTest("SharedFilesAcrossProcesses.DISABLED_Writer", folder);
    std::intptr_t b = testing::startChildTest("SharedFilesAcrossProcesses.DISABLED_Writer", folder);
    EXPECT_EQ(testing::waitChild(a), 0);
    EXPECT_EQ(testing::waitChild(b), 0);

    Progress stored;
    ASSERT_TRUE(decodeProgress(readFile(progressPath(dir.path())).bytes, stored));
    EXPECT_EQ(stored.Answered, 2 * writesPerChild);
    EXPECT_EQ(stored.Correct, 2 * writesPerChild);
    // Every answer was correct and earns 10 XP: 80 answers give 800.
    EXPECT_EQ(stored.XP, 2 * writesPerChild * 10);
    EXPECT_EQ(decodeHistory(readFile(quizHistoryPath(dir.path())).bytes).size(), 2u * writesPerChild);
    auto config = decodeConfig(readFile(configPath(dir.path())).bytes);
    ASSERT_TRUE(config.ok());
    ASSERT_EQ(config->Custom->size(), 1u);
    // Each save replaces the whole configuration, so only one entry survives. Both children end on
    // round writesPerChild - 1, here 39, so the suffix is " 39" whichever child wrote last.
    EXPECT_TRUE(config->Custom->front().ends_with(" " + std::to_string(writesPerChild - 1)));
    // Nothing half-written is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_FALSE(entry.path().extension() == ".tmp") << entry.path();
}

}  // namespace shared_files_processes_test
}  // namespace kalmeo
