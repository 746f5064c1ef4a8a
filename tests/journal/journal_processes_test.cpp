/*
 * Runs two child processes, each a disabled test started by name with a folder argument, that
 * write to one journal or hold one file lock, and checks from the parent that totals are exact and
 * that lock waits are bounded. The DISABLED_ prefix keeps the child tests out of a normal run, and
 * childArgument tells them apart from a direct start. The children signal the parent by creating
 * marker files in the shared folder.
 */
#include <gtest/gtest.h>

#include <thread>

#include "base/files.hpp"
#include "base/file_lock.hpp"
#include "child_process.hpp"
#include "journal/rhythm_recorder.hpp"
#include "test_support.hpp"

namespace kalmeo {
namespace journal_processes_test {

constexpr int breaksPerChild = 40;
// Forty breaks ten minutes apart from 09:00 all end on the same day.
const instant t0 = utcInstant(2026, 10, 5, 9, 0, 0);

// The child's side: breaks and postponements recorded one by one, each written at
// once with a short wait on the file, as the window thread writes them; what meets
// the other writer's lock waits in memory and goes with a later write.
TEST(JournalAcrossProcesses, DISABLED_Recorder) {
    auto arg = testing::childArgument();
    ASSERT_TRUE(arg) << "started by JournalAcrossProcesses.TotalsAreExact";
    // Zone offset zero keeps every break on the 2026-10-05 UTC day.
    testing::zoneOverride zone(0);
    rhythmRecorder recorder(journalPath(pathFromUtf8(*arg)));
    for (int i = 0; i < breaksPerChild; ++i) {
        instant t = t0 + i * 10min;
        // Each break lasts 5 minutes, 300 seconds, with 2 answers of which 1 is right.
        recorder.breakEnded(t + 5min, {t, 5min, breakOutcome::taken, 2, 1});
        // A 1 ms wait mostly meets the other child's lock, so changes pile up in memory.
        recorder.flush(1ms);
        recorder.postponed(t + 6min);
        recorder.flush(1ms);
    }
    auto deadline = std::chrono::steady_clock::now() + 60s;
    // Flushes until one saves everything still pending, for at most 60 seconds.
    while (recorder.flush(10ms) != journalWrite::saved && std::chrono::steady_clock::now() < deadline) {
    }
    EXPECT_FALSE(recorder.waiting());
}

TEST(JournalAcrossProcesses, TotalsAreExact) {
    testing::scratchDir dir;
    const std::string folder = pathToUtf8(dir.path());
    std::intptr_t a = testing::startChildTest("JournalAcrossProcesses.DISABLED_Recorder", folder);
    std::intptr_t b = testing::startChildTest("JournalAcrossProcesses.DISABLED_Recorder", folder);
    EXPECT_EQ(testing::waitChild(a), 0);
    EXPECT_EQ(testing::waitChild(b), 0);

    Journal j;
    ASSERT_TRUE(decodeJournal(readFile(journalPath(dir.path())).bytes, j));
    ASSERT_EQ(j.Days.size(), 1u);
    // Two children of 40 breaks each: 80 taken, 80 postponed, 24,000 seconds of rest, 160 answers,
    // 80 right; nothing lost or counted twice.
    EXPECT_EQ(j.Days["2026-10-05"], (DayFigures{.Taken = 2 * breaksPerChild,
                                                 .Postponed = 2 * breaksPerChild,
                                                 .RestSeconds = 2 * breaksPerChild * 300,
                                                 .Answers = 2 * 2 * breaksPerChild,
                                                 .RightAnswers = 2 * breaksPerChild}));
    // No temporary file from an atomic save is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_FALSE(entry.path().extension() == ".tmp") << entry.path();
}

// The child holds the lock of the file until the parent lets it go.
TEST(FileLockAcrossProcesses, DISABLED_Holder) {
    auto arg = testing::childArgument();
    ASSERT_TRUE(arg) << "started by FileLockAcrossProcesses.ABoundedWaitGivesUp";
    const std::filesystem::path dir = pathFromUtf8(*arg);
    // The lock is held until the function returns.
    fileLock lock(dir / "partage.json");
    // This marker tells the parent the lock is held.
    ASSERT_TRUE(saveFileAtomic(dir / "tenu", "").ok());
    auto deadline = std::chrono::steady_clock::now() + 60s;
    // Waits for the parent's release marker, or 60 seconds.
    while (!std::filesystem::exists(dir / "lache") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
}

TEST(FileLockAcrossProcesses, ABoundedWaitGivesUp) {
    testing::scratchDir dir;
    std::intptr_t child = testing::startChildTest("FileLockAcrossProcesses.DISABLED_Holder", pathToUtf8(dir.path()));
    auto deadline = std::chrono::steady_clock::now() + 60s;
    // The lock is only tried once the child reports holding it.
    while (!std::filesystem::exists(dir.path() / "tenu") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    {
        // A 50 ms wait gives up while the child holds the lock.
        fileLock tried(dir.path() / "partage.json", 50ms);
        EXPECT_FALSE(tried.held()) << "the other process holds it";
    }
    ASSERT_TRUE(saveFileAtomic(dir.path() / "lache", "").ok());
    {
        // Once released, a long wait gets the lock.
        fileLock waited(dir.path() / "partage.json", 60s);
        EXPECT_TRUE(waited.held());
    }
    EXPECT_EQ(testing::waitChild(child), 0);
}

}  // namespace journal_processes_test
}  // namespace kalmeo
