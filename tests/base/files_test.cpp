#include <gtest/gtest.h>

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
    auto tmp = target;
    tmp += ".tmp";
    EXPECT_FALSE(std::filesystem::exists(tmp));
}

TEST(Files, MissingFileIsReportedAsMissing) {
    testing::scratchDir dir;
    EXPECT_EQ(readFile(dir.path() / "absent.json").status, readStatus::missing);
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
