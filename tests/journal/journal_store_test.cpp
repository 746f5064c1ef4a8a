/*
 * Tests the journal store: addToJournal takes the file lock for at most the given wait, adds the
 * changes to what the file holds and saves it, while loadJournal only reads. A damaged or
 * oversized file is moved aside to a fixed name only when a write starts afresh, a file that
 * cannot be read is never replaced, and a lock that cannot be had in time gives busy without
 * writing. eraseJournal empties the journal so later additions start from nothing.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/dates.hpp"
#include "base/file_lock.hpp"
#include "base/files.hpp"
#include "journal/journal_store.hpp"
#include "test_support.hpp"

namespace kalmeo {
namespace journal_store_test {

namespace fs = std::filesystem;

class JournalStoreTest : public ::testing::Test {
protected:
    testing::scratchDir dir;
    fs::path file = journalPath(dir.path());
    // The name a damaged file is moved to.
    fs::path aside = dir.path() / "rythme.json.abime";

    // Decodes the file as it stands on disk.
    Journal stored() {
        Journal j;
        EXPECT_TRUE(decodeJournal(readFile(file).bytes, j));
        return j;
    }
    void write(const std::string& bytes) { ASSERT_TRUE(saveFileAtomic(file, bytes).ok()); }
};

TEST_F(JournalStoreTest, ChangesAddToWhatTheFileHolds) {
    EXPECT_EQ(addToJournal(file, {{"2026-03-02", {.Taken = 1, .RestSeconds = 300}}}, 1s), journalWrite::saved);
    EXPECT_EQ(addToJournal(file, {{"2026-03-02", {.Taken = 2, .Postponed = 1}}, {"2026-03-03", {.Absences = 1}}}, 1s),
              journalWrite::saved);
    Journal j = stored();
    // 1 plus 2 breaks taken on the first day; the other figures come from one change each.
    EXPECT_EQ(j.Days["2026-03-02"], (DayFigures{.Taken = 3, .Postponed = 1, .RestSeconds = 300}));
    EXPECT_EQ(j.Days["2026-03-03"], (DayFigures{.Absences = 1}));
    EXPECT_EQ(loadJournal(file).Days, j.Days);
    EXPECT_FALSE(fs::exists(aside));
}

// Truncated JSON: loading gives an empty journal and leaves the file alone, and only the next
// write moves it aside.
TEST_F(JournalStoreTest, ADamagedFileIsKeptAsideAndTheJournalStartsAfresh) {
    write("{\"jours\": {\"2026-03-01\": {\"pauses_terminees\": 9");
    EXPECT_TRUE(loadJournal(file).Days.empty()) << "reading leaves it as it is";
    EXPECT_FALSE(fs::exists(aside));
    EXPECT_EQ(addToJournal(file, {{"2026-03-02", {.Taken = 1}}}, 1s), journalWrite::saved);
    EXPECT_EQ(readFile(aside).bytes, "{\"jours\": {\"2026-03-01\": {\"pauses_terminees\": 9");
    EXPECT_EQ(stored().Days, (std::map<std::string, DayFigures>{{"2026-03-02", {.Taken = 1}}}));
}

// 450 days plus one new day make 451; the write keeps the newest 400, day numbers 20,051 to
// 20,450.
TEST_F(JournalStoreTest, AnOverlongFileKeepsItsNewestFourHundredDays) {
    Journal old;
    for (int i = 0; i < 450; ++i) old.Days[dayText(20'000 + i)] = DayFigures{.Taken = 1};
    write(journalText(old));
    // Loading does not trim.
    EXPECT_EQ(loadJournal(file).Days.size(), 450u) << "read as it is";
    EXPECT_EQ(addToJournal(file, {{dayText(20'450), {.Taken = 2}}}, 1s), journalWrite::saved);
    Journal j = stored();
    ASSERT_EQ(j.Days.size(), 400u);
    EXPECT_EQ(j.Days.begin()->first, dayText(20'051));
    EXPECT_EQ(j.Days.rbegin()->second.Taken, 2);
}

// The text is valid JSON holding a day, but is larger than journalFileLimit, so it is not parsed
// at all.
TEST_F(JournalStoreTest, AFileTooLargeToBeOursIsSetAsideUnread) {
    std::string huge = "{\"jours\": {\"2026-03-01\": {\"pauses_terminees\": 1}}, \"x\": \"";
    huge += std::string(journalFileLimit, 'x') + "\"}";
    write(huge);
    EXPECT_TRUE(loadJournal(file).Days.empty());
    EXPECT_EQ(addToJournal(file, {{"2026-03-02", {.Taken = 1}}}, 1s), journalWrite::saved);
    // The file moved aside keeps every byte.
    EXPECT_EQ(fs::file_size(aside), huge.size());
    EXPECT_EQ(stored().Days.size(), 1u);
}

// Skipped where the unreadable file cannot be made.
TEST_F(JournalStoreTest, AFileThatCannotBeReadIsNeverReplaced) {
    if (!testing::makeUnreadable(file)) GTEST_SKIP() << "no symbolic links here";
    EXPECT_EQ(addToJournal(file, {{"2026-03-02", {.Taken = 1}}}, 1s), journalWrite::failed);
    EXPECT_TRUE(fs::is_symlink(file));
}

// Another thread holds the lock until told to let go.
TEST_F(JournalStoreTest, AWriterThatCannotWaitIsToldTheFileIsBusy) {
    std::atomic<bool> holding = false, release = false;
    std::thread other([&] {
        fileLock lock(file);
        holding = true;
        while (!release) std::this_thread::sleep_for(1ms);
    });
    while (!holding) std::this_thread::sleep_for(1ms);
    auto before = std::chrono::steady_clock::now();
    // The 30 ms wait ends with busy, and no file is created.
    EXPECT_EQ(addToJournal(file, {{"2026-03-02", {.Taken = 1}}}, 30ms), journalWrite::busy);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 10s) << "a bounded wait";
    EXPECT_FALSE(fs::exists(file));
    release = true;
    other.join();
    // Once the lock is free the same short wait succeeds.
    EXPECT_EQ(addToJournal(file, {{"2026-03-02", {.Taken = 1}}}, 30ms), journalWrite::saved);
}

TEST_F(JournalStoreTest, ErasingForgetsEveryDay) {
    ASSERT_EQ(addToJournal(file, {{"2026-03-02", {.Taken = 1}}}, 1s), journalWrite::saved);
    ASSERT_TRUE(eraseJournal(file).ok());
    EXPECT_TRUE(stored().Days.empty());
    // After erasing, an addition starts from an empty day.
    EXPECT_EQ(addToJournal(file, {{"2026-03-02", {.Skipped = 1}}}, 1s), journalWrite::saved);
    EXPECT_EQ(stored().Days["2026-03-02"], (DayFigures{.Skipped = 1}));
}

}  // namespace journal_store_test
}  // namespace kalmeo
