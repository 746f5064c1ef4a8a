/*
 * Checks the backdrop limit across processes. The parent starts two child processes, each running
 * the disabled Uploader test on one scratch folder, and releases them together by creating a go
 * file. Each child saves pictures until it is refused with the limit message or runs out of
 * attempts. The parent then expects exactly maxBackdrops pictures and as many thumbnails, however
 * the two raced.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/files.hpp"
#include "child_process.hpp"
#include "render/backdrop_store.hpp"
#include "render/picture_samples.hpp"
#include "test_support.hpp"

namespace kalmeo {
namespace backdrop_store_processes_test {

namespace fs = std::filesystem;

// 45 attempts each, 90 in all, exceed the folder's 60-picture limit, so the folder always fills.
constexpr int attemptsPerChild = 45;

// The child's side: uploads until the folder is full, starting when the parent
// says so, as a server of another process would.
TEST(BackdropLimitAcrossProcesses, DISABLED_Uploader) {
    // The folder arrives as the child argument; the DISABLED_ prefix keeps gtest from running this
    // test on its own.
    auto arg = testing::childArgument();
    ASSERT_TRUE(arg) << "started by BackdropLimitAcrossProcesses.SixtyAtMost";
    const fs::path dir = pathFromUtf8(*arg);
    const std::string picture = testing::jpegBytes(testing::gradientPicture(400, 300));
    // Polls each millisecond for up to 60 seconds, so both children start saving at nearly the
    // same moment.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(dir / "go") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(fs::exists(dir / "go"));
    for (int i = 0; i < attemptsPerChild; ++i) {
        auto id = saveBackdrop(picture, dir);
        if (!id) {
            // Any other failure fails the child and so its exit code.
            ASSERT_EQ(id.message(), tooManyBackdropsMessage);
            break;
        }
    }
}

TEST(BackdropLimitAcrossProcesses, SixtyAtMost) {
    testing::scratchDir dir;
    const std::string folder = pathToUtf8(dir.path());
    std::intptr_t a = testing::startChildTest("BackdropLimitAcrossProcesses.DISABLED_Uploader", folder);
    std::intptr_t b = testing::startChildTest("BackdropLimitAcrossProcesses.DISABLED_Uploader", folder);
    // Created only after both children have started, so neither begins early.
    ASSERT_TRUE(saveFileAtomic(dir.path() / "go", "").ok());
    EXPECT_EQ(testing::waitChild(a), 0);
    EXPECT_EQ(testing::waitChild(b), 0);
    // Both kept uploading until refused: the folder is exactly full.
    EXPECT_EQ(listBackdrops(dir.path()).size(), maxBackdrops);
    // One thumbnail per picture shows that no save was left half written.
    std::size_t thumbnails = 0;
    for (const auto& e : fs::directory_iterator(backdropDir(dir.path())))
        thumbnails += pathToUtf8(e.path().filename()).ends_with("-mini.jpg");
    EXPECT_EQ(thumbnails, maxBackdrops);
}

}  // namespace backdrop_store_processes_test
}  // namespace kalmeo
