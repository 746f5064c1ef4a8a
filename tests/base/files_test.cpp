#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/files.hpp"
#include "test_support.hpp"

namespace kalmeo {
namespace {

TEST(Files, AtomicSaveCreatesFoldersAndReplacesTheTarget) {
    testing::scratchDir dir;
    auto target = dir.path() / pathFromUtf8("sous-dossier élève") / "état.json";
    ASSERT_TRUE(saveFileAtomic(target, "premier").ok());
    ASSERT_TRUE(saveFileAtomic(target, "second").ok());
    auto read = readFile(target);
    EXPECT_EQ(read.status, readStatus::ok);
    EXPECT_EQ(read.bytes, "second");
    // Only the target is left: no temporary file of either save.
    std::vector<std::filesystem::path> left;
    for (const auto& e : std::filesystem::directory_iterator(target.parent_path())) left.push_back(e.path());
    EXPECT_EQ(left, std::vector<std::filesystem::path>{target});
}

TEST(Files, MissingFileIsReportedAsMissing) {
    testing::scratchDir dir;
    EXPECT_EQ(readFile(dir.path() / "absent.json").status, readStatus::missing);
    std::filesystem::create_directory(dir.path() / "dossier.json");
    EXPECT_EQ(readFile(dir.path() / "dossier.json").status, readStatus::missing) << "a folder holds no data";
}

// Each writer has a temporary name of its own: a failed save leaves nothing behind.
TEST(Files, FailedSaveLeavesNoTemporaryFile) {
    testing::scratchDir dir;
    std::filesystem::create_directories(dir.path() / "cible.json" / "dedans");
    EXPECT_FALSE(saveFileAtomic(dir.path() / "cible.json", "x").ok());
    std::vector<std::filesystem::path> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::filesystem::path>{"cible.json"});
}

TEST(Files, SaveIntoAPathBlockedByAFileFails) {
    testing::scratchDir dir;
    ASSERT_TRUE(saveFileAtomic(dir.path() / "bloc", "x").ok());
    auto r = saveFileAtomic(dir.path() / "bloc" / "dedans.json", "y");
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.message().empty());
}

}  // namespace
}  // namespace kalmeo

namespace kalmeo {
namespace {

TEST(Files, SavesSucceedWhileAnotherThreadReads) {
    testing::scratchDir dir;
    auto target = dir.path() / "config.json";
    ASSERT_TRUE(saveFileAtomic(target, "{}").ok());
    std::atomic<bool> stop{false};
    std::atomic<int> badReads{0};
    std::thread reader([&] {
        while (!stop) {
            auto f = readFile(target);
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

}  // namespace
}  // namespace kalmeo
