/*
 * Tests saveFileAtomic and readFile on real folders inside a per-test scratchDir. A save creates
 * missing parent folders and replaces the target. No save leaves a temporary file behind, even
 * when it fails. Old temporaries that match a strict name pattern are swept by the folder's next
 * save. A concurrent reader only ever sees a whole old or new file. readFile reports both an
 * absent path and a folder as missing.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "base/files.hpp"
#include "test_support.hpp"

namespace kalmeo {
namespace files_test {

TEST(Files, AtomicSaveCreatesFoldersAndReplacesTheTarget) {
    testing::scratchDir dir;
    // Accented folder and file names go through pathFromUtf8, so non-ASCII paths are covered too;
    // the sub-folder does not exist before the first save.
    auto target = dir.path() / pathFromUtf8("sous-dossier élève") / "état.json";
    ASSERT_TRUE(saveFileAtomic(target, "premier").ok());
    // The second save meets an existing file, so it exercises the replace path rather than the
    // create path.
    ASSERT_TRUE(saveFileAtomic(target, "second").ok());
    auto read = readFile(target);
    EXPECT_EQ(read.status, readStatus::ok);
    EXPECT_EQ(read.bytes, "second");
    // Only the target is left: no temporary file of either save.
    std::vector<std::filesystem::path> left;
    // Comparing full paths against just {target} catches a leftover temporary from either save.
    for (const auto& e : std::filesystem::directory_iterator(target.parent_path())) left.push_back(e.path());
    EXPECT_EQ(left, std::vector<std::filesystem::path>{target});
}

// Files left by writers killed before their rename go at the folder's next save:
// only this program's own names, and only once nobody can still be writing them.
TEST(Files, StaleTemporaryFilesAreRemovedAtTheNextSave) {
    testing::scratchDir dir;
    // Rows marked old are dated two minutes back; the one row left at the current time must
    // survive because its writer may still be running.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2);
    // Removed rows have a digit run, a dash and twelve lower-case hex digits before .tmp; each
    // kept old row breaks one of these: no suffix at all, ten hex digits, a non-digit in the
    // number, or upper-case hex.
    struct row {
        const char* name;
        bool old;
        bool removed;
    } rows[] = {
        {"progression.json.4242-0123456789ab.tmp", true, true},
        {"fonds.json.7-abcdefabcdef.tmp", true, true},
        {"progression.json.4243-0123456789ab.tmp", false, false},  // a writer may be at work
        {"notes.tmp", true, false},
        {"progression.json.tmp", true, false},
        {"progression.json.42-0123456789.tmp", true, false},
        {"progression.json.4x-0123456789ab.tmp", true, false},
        {"progression.json.42-0123456789AB.tmp", true, false},
    };
    for (const auto& r : rows) {
        std::ofstream(dir.path() / r.name) << "à moitié";
        if (r.old) std::filesystem::last_write_time(dir.path() / r.name, old);
    }
    // Saving an unrelated file in the same folder is what triggers the sweep.
    ASSERT_TRUE(saveFileAtomic(dir.path() / "config.json", "{}").ok());
    for (const auto& r : rows)
        EXPECT_EQ(std::filesystem::exists(dir.path() / r.name), !r.removed) << r.name;
}

TEST(Files, MissingFileIsReportedAsMissing) {
    testing::scratchDir dir;
    EXPECT_EQ(readFile(dir.path() / "absent.json").status, readStatus::missing);
    // A folder with a data-file name must read as missing too, not as an error.
    std::filesystem::create_directory(dir.path() / "dossier.json");
    EXPECT_EQ(readFile(dir.path() / "dossier.json").status, readStatus::missing) << "a folder holds no data";
}

// Each writer has a temporary name of its own: a failed save leaves nothing behind.
TEST(Files, FailedSaveLeavesNoTemporaryFile) {
    testing::scratchDir dir;
    // A non-empty folder stands where the target file would go, so the save cannot put its file
    // there; afterwards the parent must hold only that folder.
    std::filesystem::create_directories(dir.path() / "cible.json" / "dedans");
    EXPECT_FALSE(saveFileAtomic(dir.path() / "cible.json", "x").ok());
    std::vector<std::filesystem::path> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::filesystem::path>{"cible.json"});
}

TEST(Files, SaveIntoAPathBlockedByAFileFails) {
    testing::scratchDir dir;
    // The first save leaves a regular file named bloc exactly where the second save would need a
    // parent folder.
    ASSERT_TRUE(saveFileAtomic(dir.path() / "bloc", "x").ok());
    auto r = saveFileAtomic(dir.path() / "bloc" / "dedans.json", "y");
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.message().empty());
}

}  // namespace files_test
}  // namespace kalmeo

namespace kalmeo {
namespace files_test {

TEST(Files, SavesSucceedWhileAnotherThreadReads) {
    testing::scratchDir dir;
    auto target = dir.path() / "config.json";
    ASSERT_TRUE(saveFileAtomic(target, "{}").ok());
    std::atomic<bool> stop{false};
    std::atomic<int> badReads{0};
    std::thread reader([&] {
        while (!stop) {
            auto f = readFile(target);
            // A read is bad when it fails or returns anything other than one of the two written
            // contents, so empty or truncated data counts.
            if (f.status != readStatus::ok || (f.bytes != "{}" && f.bytes.size() != 200)) ++badReads;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    int failedSaves = 0;
    for (int i = 0; i < 200; ++i)
        if (!saveFileAtomic(target, i % 2 ? "{}" : std::string(200, 'x')).ok()) ++failedSaves;
    stop = true;
    reader.join();
    EXPECT_EQ(failedSaves, 0);
    EXPECT_EQ(badReads.load(), 0) << "a reader sees the old or the new file, never a part";
}

}  // namespace files_test
}  // namespace kalmeo
