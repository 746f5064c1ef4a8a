/*
 * Tests the on-disk backdrop store under a scratch data folder. Pictures live in its fonds folder
 * as an id-named JPEG plus a -mini thumbnail, and ids are sixteen lower-case hex digits.
 * saveBackdrop decodes an upload, refuses unreadable, oversized or surplus pictures with fixed
 * messages, reduces large ones with fit and writes both JPEGs. listBackdrops, deleteBackdrop and
 * pickBackdrop work only from what the folder holds, so the tests build folders by hand to steer
 * them.
 */
#include "render/backdrop_store.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <set>

#include "base/files.hpp"
#include "render/picture_samples.hpp"
#include "test_support.hpp"

namespace kalmeo {
namespace backdrop_store_test {

namespace fs = std::filesystem;
using namespace kalmeo::testing;

// Lists the names in dir, or nothing when dir does not exist; an error ends the listing instead of
// throwing.
std::set<std::string> filesIn(const fs::path& dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        names.insert(pathToUtf8(it->path().filename()));
    return names;
}

// The first touch in a test relies on saveFileAtomic to create the fonds folder. A failed ASSERT
// here returns only from this helper, not from the test.
void touch(const fs::path& p, std::string_view bytes = "x") {
    ASSERT_TRUE(saveFileAtomic(p, bytes).ok()) << pathToUtf8(p);
}

// Modification times a minute apart, so that the order never depends on the clock.
void setAge(const fs::path& p, int minutesAgo) {
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
}

// When reading or decoding fails, this records a failure and returns an empty picture, so callers
// can still compare sizes.
rgbaImage decodedFile(const fs::path& p) {
    fileContent f = readFile(p);
    EXPECT_EQ(f.status, readStatus::ok) << pathToUtf8(p);
    auto pic = decodeJPEG(f.bytes);
    EXPECT_TRUE(pic.ok()) << pathToUtf8(p);
    return pic ? *pic : rgbaImage();
}

// Each test gets its own scratch data folder.
class BackdropStore : public ::testing::Test {
protected:
    scratchDir data;
    fs::path dir() const { return backdropDir(data.path()); }
};

TEST_F(BackdropStore, PathsLieInTheFondsFolder) {
    EXPECT_EQ(dir(), data.path() / "fonds");
    EXPECT_EQ(backdropPath("0123456789abcdef", data.path()), dir() / "0123456789abcdef.jpg");
    EXPECT_EQ(backdropMiniPath("0123456789abcdef", data.path()), dir() / "0123456789abcdef-mini.jpg");
}

TEST_F(BackdropStore, IdsAreSixteenLowerCaseHexDigits) {
    EXPECT_TRUE(isBackdropID("0123456789abcdef"));
    // Upper case, 15 or 17 digits, a non-hex letter, a path, an empty string and a trailing
    // newline are all refused.
    for (std::string_view bad : {"0123456789ABCDEF", "0123456789abcde", "0123456789abcdef0", "0123456789abcdeg",
                                 "../../config.jso", "", "0123456789abcde\n"})
        EXPECT_FALSE(isBackdropID(bad)) << bad;
}

TEST_F(BackdropStore, MissingFolderListsNothing) { EXPECT_TRUE(listBackdrops(data.path()).empty()); }

// Only regular files named as an id plus .jpg are listed, ordered by modification time with the
// oldest first.
TEST_F(BackdropStore, ListingKeepsOnlyPictureIdsOldestFirst) {
    const char* newer = "fedcba9876543210";
    const char* older = "0123456789abcdef";
    touch(dir() / "fedcba9876543210.jpg");
    touch(dir() / "0123456789abcdef.jpg");
    setAge(dir() / "fedcba9876543210.jpg", 5);
    setAge(dir() / "0123456789abcdef.jpg", 50);
    for (const char* foreign : {"0123456789abcdef-mini.jpg", "notes.jpg", "ABCDEF0123456789.jpg",
                                "0123456789abcdef.jpeg", "1111111111111111.JPG", "0123456789abcde.jpg",
                                "aaaaaaaaaaaaaaaa.png", "photo é.jpg", ".jpg"})
        touch(dir() / pathFromUtf8(foreign));
    // A folder named like a picture is no picture.
    fs::create_directories(dir() / "aaaaaaaaaaaaaaaa.jpg");
    EXPECT_EQ(listBackdrops(data.path()), (std::vector<std::string>{older, newer}));

    // Making the newer file 500 minutes old swaps the order, so the sort follows the times and not
    // the names.
    setAge(dir() / "fedcba9876543210.jpg", 500);
    EXPECT_EQ(listBackdrops(data.path()), (std::vector<std::string>{newer, older}));
}

// 300 × 200 is under the reduction limit, so both files keep that size.
TEST_F(BackdropStore, SmallPicturesKeepTheirSize) {
    rgbaImage pic = gradientPicture(300, 200);
    auto id = saveBackdrop(pngBytes(pic), data.path());
    ASSERT_TRUE(id.ok()) << id.message();
    EXPECT_TRUE(isBackdropID(*id));
    EXPECT_EQ(listBackdrops(data.path()), std::vector<std::string>{*id});
    EXPECT_EQ(filesIn(dir()), (std::set<std::string>{*id + ".jpg", *id + "-mini.jpg"}));

    for (const fs::path& p : {backdropPath(*id, data.path()), backdropMiniPath(*id, data.path())}) {
        rgbaImage stored = decodedFile(p);
        EXPECT_EQ(stored.width, 300);
        EXPECT_EQ(stored.height, 200);
        // The stored picture is the uploaded one, up to JPEG's losses.
        const std::uint8_t* a = pixelAt(stored, 150, 100);
        const std::uint8_t* b = pixelAt(pic, 150, 100);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[c], b[c], 8);
    }
}

// Both files keep the 4:1 shape: 5120 × 1280 becomes 2560 × 640 for the picture and 360 × 90 for
// the thumbnail.
TEST_F(BackdropStore, LargePicturesAreReducedForBothFiles) {
    auto id = saveBackdrop(pngBytes(solidPicture(5120, 1280, 30, 140, 220)), data.path());
    ASSERT_TRUE(id.ok()) << id.message();
    rgbaImage large = decodedFile(backdropPath(*id, data.path()));
    rgbaImage mini = decodedFile(backdropMiniPath(*id, data.path()));
    EXPECT_EQ(large.width, 2560);
    EXPECT_EQ(large.height, 640);
    EXPECT_EQ(mini.width, 360);
    EXPECT_EQ(mini.height, 90);
    const std::uint8_t* p = pixelAt(mini, 180, 45);
    EXPECT_NEAR(p[0], 30, 6);
    EXPECT_NEAR(p[1], 140, 6);
    EXPECT_NEAR(p[2], 220, 6);
}

// Each format that decodes is stored as a JPEG of its own size. Where the platform cannot decode
// WebP, that upload must fail with the unreadable message and is left out of the count.
TEST_F(BackdropStore, EveryReadableFormatIsAccepted) {
    const std::array<std::uint32_t, 4> palette{0x112233, 0x445566, 0x778899, 0xAABBCC};
    struct upload {
        std::string name;
        std::string bytes;
        int w, h;
    };
    const upload uploads[] = {
        {"jpeg", jpegBytes(gradientPicture(40, 30)), 40, 30},
        {"gif", gifBytes(4, 2, palette, {{0, 1, 2, 3, 3, 2, 1, 0}}), 4, 2},
        {"webp", lossyWebP(), 16, 8},
    };
    std::size_t stored = 0;
    for (const auto& u : uploads) {
        auto id = saveBackdrop(u.bytes, data.path());
        if (u.name == "webp" && !platformDecodesWebP()) {
            ASSERT_FALSE(id.ok());
            EXPECT_EQ(id.message(), unreadablePictureMessage);
            continue;
        }
        ASSERT_TRUE(id.ok()) << u.name << ": " << id.message();
        ++stored;
        rgbaImage pic = decodedFile(backdropPath(*id, data.path()));
        EXPECT_EQ(pic.width, u.w) << u.name;
        EXPECT_EQ(pic.height, u.h) << u.name;
    }
    EXPECT_EQ(listBackdrops(data.path()).size(), stored);
}

TEST_F(BackdropStore, UnreadableUploadsAreRefusedAndWriteNothing) {
    std::string png = pngBytes(gradientPicture(20, 20));
    // Text, BMP, a PNG cut in half and empty bytes are all refused, and the folder stays empty.
    for (const std::string& bytes : {std::string("pas une image"), bmpBytes(gradientPicture(8, 8)),
                                     png.substr(0, png.size() / 2), std::string()}) {
        auto id = saveBackdrop(bytes, data.path());
        ASSERT_FALSE(id.ok());
        EXPECT_EQ(id.message(), unreadablePictureMessage);
    }
    EXPECT_TRUE(filesIn(dir()).empty());
}

TEST_F(BackdropStore, SixtyPicturesAreTheLimit) {
    std::set<std::string> before;
    for (int i = 0; i < 60; ++i) {
        char id[17];
        // Zero-padded to sixteen lower-case hex digits, so each name is a valid id; the files need
        // not be real JPEGs to count.
        std::snprintf(id, sizeof id, "%016x", 0xabc000 + i);
        touch(dir() / (std::string(id) + ".jpg"));
        before.insert(std::string(id) + ".jpg");
    }
    ASSERT_EQ(filesIn(dir()), before);
    auto id = saveBackdrop(pngBytes(gradientPicture(10, 10)), data.path());
    ASSERT_FALSE(id.ok());
    EXPECT_EQ(id.message(), "assez d'images pour l'instant : supprimes-en avant d'en ajouter");
    EXPECT_EQ(filesIn(dir()), before);

    // Thumbnails and foreign files do not count.
    ASSERT_TRUE(deleteBackdrop(before.begin()->substr(0, 16), data.path()).ok());
    touch(dir() / "0000000000000000-mini.jpg");
    touch(dir() / "notes.jpg");
    EXPECT_TRUE(saveBackdrop(pngBytes(gradientPicture(10, 10)), data.path()).ok());
}

TEST_F(BackdropStore, PixelLimitIsSixtyMillion) {
    // 10000 × 6001 is just over sixty million pixels. The header-only files are refused for size
    // rather than as unreadable, so the size is judged from the header.
    for (const std::string& bytes : {blackPNG(10000, 6001), pngHeaderOnly(40000, 30000), jpegHeaderOnly(65535, 65535)}) {
        auto refused = saveBackdrop(bytes, data.path());
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.message(), "image trop grande");
    }
    EXPECT_TRUE(filesIn(dir()).empty());

    // Exactly 10000 × 6000 is accepted and reduced to 2560 × 1536 (6000 × 2560 / 10000), with a
    // 360 × 216 thumbnail.
    auto accepted = saveBackdrop(blackPNG(10000, 6000), data.path());
    ASSERT_TRUE(accepted.ok()) << accepted.message();
    rgbaImage large = decodedFile(backdropPath(*accepted, data.path()));
    rgbaImage mini = decodedFile(backdropMiniPath(*accepted, data.path()));
    EXPECT_EQ(large.width, 2560);
    EXPECT_NEAR(large.height, 1536, 1);
    EXPECT_EQ(mini.width, 360);
    EXPECT_NEAR(mini.height, 216, 1);
}

TEST(BackdropFit, NeverEnlargesAndKeepsTheProportions) {
    struct fitCase {
        int w, h, longest;
        bool reduced;
        int outW, outH;
    };
    // fit returns nothing when the longest side is within the limit; otherwise it scales the
    // longest side to the limit. 1024 × 512 at 256 gives 256 × 128, and 4000 × 3 at 400 gives a
    // height of 0.3, raised to 1.
    const fitCase cases[] = {
        {2560, 1000, 2560, false, 0, 0},  // exactly the limit: kept
        {100, 2000, 2560, false, 0, 0},
        {1024, 512, 256, true, 256, 128},
        {512, 1024, 256, true, 128, 256},
        {4000, 3, 400, true, 400, 1},  // never below one pixel
    };
    for (const auto& c : cases) {
        auto out = fit(solidPicture(c.w, c.h, 10, 20, 30), c.longest, resampler::catmullRom);
        ASSERT_EQ(out.has_value(), c.reduced) << c.w << "x" << c.h;
        if (!out) continue;
        EXPECT_EQ(out->width, c.outW);
        EXPECT_EQ(out->height, c.outH);
    }
}

TEST(BackdropFit, BothFiltersKeepTheContent) {
    // Left half dark, right half light: each half stays itself away from the edge.
    rgbaImage pic(800, 400);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 800; ++x) {
            std::uint8_t v = x < 400 ? 20 : 230;
            std::uint8_t* p = pic.row(y) + 4 * x;
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    for (resampler r : {resampler::catmullRom, resampler::bilinear}) {
        auto out = fit(pic, 200, r);
        ASSERT_TRUE(out.has_value());
        ASSERT_EQ(out->width, 200);
        ASSERT_EQ(out->height, 100);
        EXPECT_NEAR(pixelAt(*out, 20, 50)[0], 20, 2);
        EXPECT_NEAR(pixelAt(*out, 180, 50)[0], 230, 2);
        EXPECT_EQ(pixelAt(*out, 180, 50)[3], 255);
    }
}

// writeJPEG replaces an existing file and leaves no temporary file beside it. Given an empty
// picture, it fails and creates nothing.
TEST_F(BackdropStore, WriteJPEGReplacesThroughATemporaryFile) {
    fs::path target = data.path() / "image.jpg";
    touch(target, "old content");
    ASSERT_TRUE(writeJPEG(target, solidPicture(8, 8, 0, 0, 255), 82).ok());
    EXPECT_EQ(decodedFile(target).width, 8);
    EXPECT_EQ(filesIn(data.path()), std::set<std::string>{"image.jpg"});

    fs::path other = data.path() / "autre.jpg";
    EXPECT_FALSE(writeJPEG(other, rgbaImage(), 82).ok());
    EXPECT_EQ(filesIn(data.path()), std::set<std::string>{"image.jpg"});
}

TEST_F(BackdropStore, FailedPictureLeavesNoThumbnail) {
    // A folder that is not empty squatting the picture's name makes its write fail
    // after the thumbnail was written.
    const std::string id = "00000000c0ffee00";
    fs::create_directories(dir() / (id + ".jpg") / "dedans");
    // saveBackdropAs saves under a chosen id, here one whose picture path is blocked.
    auto saved = saveBackdropAs(pngBytes(gradientPicture(30, 20)), id, data.path());
    ASSERT_FALSE(saved.ok());
    EXPECT_FALSE(saved.message().empty());
    // Neither the thumbnail nor a temporary file is left.
    EXPECT_EQ(filesIn(dir()), std::set<std::string>{id + ".jpg"});
}

// Deleting removes the picture and its thumbnail; a second delete of the same id reports not
// found.
TEST_F(BackdropStore, DeletingRemovesBothFiles) {
    auto id = saveBackdrop(pngBytes(gradientPicture(30, 20)), data.path());
    ASSERT_TRUE(id.ok());
    ASSERT_TRUE(deleteBackdrop(*id, data.path()).ok());
    EXPECT_TRUE(filesIn(dir()).empty());

    auto again = deleteBackdrop(*id, data.path());
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.message(), backdropNotFoundMessage);
}

TEST_F(BackdropStore, DeletingABadIdTouchesNothing) {
    touch(dir() / "0123456789abcdef.jpg");
    touch(dir() / "0123456789abcdef-mini.jpg");
    touch(dir() / "ABCDEF0123456789.jpg");
    touch(dir() / "0123456789abcde.jpg");
    touch(data.path() / "config.jpg");
    std::set<std::string> before = filesIn(dir());
    // Invalid ids, a relative path among them, are refused as not found even when a file with that
    // name exists, and no file changes.
    for (std::string_view bad :
         {"0123456789ABCDEF", "ABCDEF0123456789", "0123456789abcde", "0123456789abcdef0", "../config"}) {
        auto r = deleteBackdrop(bad, data.path());
        ASSERT_FALSE(r.ok()) << bad;
        EXPECT_EQ(r.message(), backdropNotFoundMessage) << bad;
    }
    EXPECT_EQ(filesIn(dir()), before);
    EXPECT_TRUE(fs::exists(data.path() / "config.jpg"));
}

class BackdropPick : public BackdropStore {
protected:
    // Saves a 24 × 16 picture whose red value identifies it and returns its id, or an empty string
    // on failure.
    std::string store(std::uint8_t red) {
        auto id = saveBackdrop(pngBytes(solidPicture(24, 16, red, 50, 50)), data.path());
        EXPECT_TRUE(id.ok()) << id.message();
        return id ? *id : std::string();
    }
};

// pickBackdrop takes the last shown id and returns another stored picture as a source, or nothing.
TEST_F(BackdropPick, NothingStoredPicksNothing) { EXPECT_FALSE(pickBackdrop("", data.path()).has_value()); }

// A single picture is picked again even when it was the last one shown, and it comes with no night
// picture.
TEST_F(BackdropPick, OnePictureIsShownEveryTime) {
    std::string only = store(200);
    std::string last;
    for (int i = 0; i < 6; ++i) {
        auto picked = pickBackdrop(last, data.path());
        ASSERT_TRUE(picked.has_value());
        EXPECT_EQ(picked->id, only);
        EXPECT_FALSE(picked->night);
        ASSERT_TRUE(picked->day);
        EXPECT_EQ(picked->day->width, 24);
        EXPECT_EQ(picked->day->height, 16);
        EXPECT_NEAR(pixelAt(*picked->day, 12, 8)[0], 200, 6);
        last = picked->id;
    }
}

// Each pick differs from the last one shown, and both pictures appear over 12 picks.
TEST_F(BackdropPick, TwoPicturesAlternate) {
    std::string a = store(40), b = store(220);
    std::string last;
    std::set<std::string> seen;
    for (int i = 0; i < 12; ++i) {
        auto picked = pickBackdrop(last, data.path());
        ASSERT_TRUE(picked.has_value());
        if (!last.empty()) {
            EXPECT_NE(picked->id, last);
        }
        // The picture is the one stored under that id.
        EXPECT_NEAR(pixelAt(*picked->day, 5, 5)[0], picked->id == a ? 40 : 220, 6);
        seen.insert(picked->id);
        last = picked->id;
    }
    EXPECT_EQ(seen, (std::set<std::string>{a, b}));
}

// Files named as ids that do not decode as JPEG are passed over, so every pick returns the good
// picture.
TEST_F(BackdropPick, UndecodableFilesAreSkipped) {
    std::string good = store(120);
    touch(dir() / "00000000000000aa.jpg", "abimé");
    touch(dir() / "00000000000000bb.jpg", pngBytes(gradientPicture(4, 4)));  // not a JPEG
    for (int i = 0; i < 8; ++i) {
        auto picked = pickBackdrop("", data.path());
        ASSERT_TRUE(picked.has_value());
        EXPECT_EQ(picked->id, good);
    }
    // Only the undecodable ones remain once the last one is set aside.
    EXPECT_FALSE(pickBackdrop(good, data.path()).has_value());
}

}  // namespace backdrop_store_test
}  // namespace kalmeo
