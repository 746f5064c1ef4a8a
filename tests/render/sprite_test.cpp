/*
 * Checks how a sprite makes, caches and evicts its scaled copies and how it converts pixels for
 * them: premultiplied alpha, channel order, mirroring and tint. It also checks the one shared
 * native copy, how the painter places a sprite on a canvas, the sprite cache for files that fail
 * to load, and PNG encoding and decoding. setPixel and fillColumns build the source pictures in
 * straight RGBA. Each test makes its own sprite and reads its scaled map and bytes() directly to
 * see which copies are kept.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <thread>
#include <vector>

#include "render/canvas.hpp"
#include "render/picture_codec.hpp"
#include "render/png.hpp"
#include "render/sprite.hpp"

namespace kalmeo {
namespace sprite_test {

using test::canvas;

// Writes a 0xRRGGBBAA value as four bytes, red first, at column x of row y. Nothing checks the
// coordinates, so x and y must lie inside the image.
void setPixel(rgbaImage& img, int x, int y, std::uint32_t rgba) {
    // Each pixel takes four bytes, so column x starts 4·x bytes into the row.
    std::uint8_t* p = img.row(y) + 4 * x;
    p[0] = static_cast<std::uint8_t>(rgba >> 24);
    p[1] = static_cast<std::uint8_t>(rgba >> 16);
    p[2] = static_cast<std::uint8_t>(rgba >> 8);
    p[3] = static_cast<std::uint8_t>(rgba);
}

// A picture whose columns all differ, so a mirror shows.
void fillColumns(sprite& s, int w, int h) {
    // Red is 40·x+10, giving 10, 50, … 210 over six columns, so every column differs. Green falls
    // by 30 a row from 200, blue is 0x50 and alpha is 0xFF, so the picture is opaque. Red stays
    // within a byte only while x is at most 6.
    s.img = rgbaImage(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            setPixel(s.img, x, y, static_cast<std::uint32_t>(40 * x + 10) << 24 | (200u - 30 * y) << 16 | 0x50FFu);
}

// A copy is keyed by size, channel order, mirror and tint, so changing any one of them adds an
// entry: one plain copy plus three variants makes four.
TEST(SpriteScaling, CopiesAreCachedPerSizeFlagsAndTint) {
    sprite s;
    fillColumns(s, 6, 4);
    auto plain = s.scaledRGBA(12, 8, false, false, noTint);
    // The test compares the handed-out handles, so asking again must return the very same copy
    // rather than a fresh equal one.
    EXPECT_EQ(s.scaledRGBA(12, 8, false, false, noTint), plain);
    auto mirrored = s.scaledRGBA(12, 8, false, true, noTint);
    auto tinted = s.scaledRGBA(12, 8, false, false, 0x80FFFFFF);
    auto bgr = s.scaledRGBA(12, 8, true, false, noTint);
    EXPECT_NE(mirrored, plain);
    EXPECT_NE(tinted, plain);
    EXPECT_NE(bgr, plain);
    EXPECT_EQ(s.scaled.size(), 4u);
    EXPECT_EQ(plain->width, 12);
    EXPECT_EQ(plain->height, 8);
}

// Twelve distinct sizes fill the cache. A thirteenth distinct key clears every entry before it is
// stored, so only the 13×13 copy remains.
TEST(SpriteScaling, ThirteenthSizeEmptiesTheCacheFirst) {
    sprite s;
    fillColumns(s, 6, 4);
    for (int i = 1; i <= 12; ++i) s.scaledRGBA(i, i, false, false, noTint);
    EXPECT_EQ(s.scaled.size(), 12u);
    // Asking for 1×1 again is a hit and adds nothing, so the cache still holds twelve entries
    // until the 13×13 request.
    auto kept = s.scaledRGBA(1, 1, false, false, noTint);
    auto last = s.scaledRGBA(13, 13, false, false, noTint);
    ASSERT_EQ(s.scaled.size(), 1u);
    EXPECT_EQ(s.scaled.begin()->first, (sprite::scaleKey{13, 13, 0, noTint}));
    // A copy handed out before the purge stays valid for its holder.
    EXPECT_EQ(kept->width, 1);
    // A 1×1 copy is one pixel of four bytes, still readable through the handle taken before the
    // purge.
    EXPECT_EQ(kept->pix.size(), 4u);
    EXPECT_EQ(last->width, 13);
}

// Large copies are bounded by their bytes too: a few full-screen sizes would
// otherwise stay for as long as the sprite.
TEST(SpriteScaling, CopiesAreBoundedInBytes) {
    sprite s;
    fillColumns(s, 6, 4);
    const int side = 1400;  // 7.8 MB a copy: three fit in the bound, the fourth empties the cache
    // Widths 1400, 1401 and 1402 give three distinct keys of roughly 7.8 MB each.
    for (int i = 0; i < 3; ++i) s.scaledRGBA(side + i, side, false, false, noTint);
    EXPECT_EQ(s.scaled.size(), 3u);
    // bytes() counts the source picture as well as every scaled copy.
    EXPECT_LE(s.bytes(), maxScaledBytes + s.img.pix.size());
    s.scaledRGBA(side + 3, side, false, false, noTint);
    EXPECT_EQ(s.scaled.size(), 1u);
    // After the purge this is 6·4·4 = 96 source bytes plus 1403·1400·4 = 7,856,800 bytes for the
    // one copy left.
    EXPECT_EQ(s.bytes(), s.img.pix.size() + std::size_t{side + 3} * side * 4);
}

// Straight (200, 100, 50) at alpha 128 premultiplies to about 100.4, 50.2 and 25.1. A tolerance of
// 1 accepts either rounding. Asking for BGR swaps the first and third bytes and leaves alpha last.
TEST(SpriteScaling, ResultIsPremultipliedInTheAskedChannelOrder) {
    sprite s;
    s.img = rgbaImage(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) setPixel(s.img, x, y, 0xC8643280);  // straight (200, 100, 50) at alpha 128
    auto rgba = s.scaledRGBA(2, 2, false, false, noTint);
    const std::uint8_t* p = rgba->pix.data();
    EXPECT_NEAR(p[0], 200 * 128 / 255.0, 1);
    EXPECT_NEAR(p[1], 100 * 128 / 255.0, 1);
    EXPECT_NEAR(p[2], 50 * 128 / 255.0, 1);
    EXPECT_EQ(p[3], 128);
    auto bgra = s.scaledRGBA(2, 2, true, false, noTint);
    EXPECT_EQ(bgra->pix[0], p[2]);
    EXPECT_EQ(bgra->pix[2], p[0]);
    EXPECT_EQ(bgra->pix[3], p[3]);
}

TEST(SpriteScaling, TintMultipliesChannelsAndFades) {
    sprite s;
    s.img = rgbaImage(1, 1);
    setPixel(s.img, 0, 0, 0xFFC864FF);  // opaque (255, 200, 100)
    // The tint reads as 0xAARRGGBB. For 0x40FF8000 in BGR order, red 255·255/255 = 255 then
    // ·64/255 = 64, stored in byte 2. Green 200·128/255 = 100 then ·64/255 = 25. Blue is
    // multiplied by 0, so byte 0 is 0, and alpha is 255·64/255 = 64.
    struct tintCase {
        std::uint32_t tint;
        bool bgr;
        std::uint8_t expected[4];
    };
    // Each byte: A × (channel × c / 255) / 255, the alpha byte A × a / 255.
    const tintCase cases[] = {
        {0x80FFFFFF, false, {128 * 255 / 255, 128 * 200 / 255, 128 * 100 / 255, 128}},
        {0xFF808080, false, {128 * 255 / 255, 128 * 200 / 255, 128 * 100 / 255, 255}},
        {0xFFFF0000, false, {255, 0, 0, 255}},
        {0xFFFF0000, true, {0, 0, 255, 255}},
        {0x40FF8000, true, {0, 64 * (128 * 200 / 255) / 255, 64, 64}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(::testing::PrintToString(tc.tint) + (tc.bgr ? " bgr" : ""));
        auto out = s.scaledRGBA(1, 1, tc.bgr, false, tc.tint);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(out->pix[k], tc.expected[k]) << k;
    }
}

// A checkerboard of opaque white and fully transparent black, scaled up to odd sizes, forces
// interpolation across hard edges. A colour byte above its alpha would not be a valid
// premultiplied pixel.
TEST(SpriteScaling, UpscaledHardEdgesStayValidPremultipliedPixels) {
    sprite s;
    s.img = rgbaImage(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) setPixel(s.img, x, y, (x + y) % 2 ? 0xFFFFFFFF : 0x00000000);
    auto out = s.scaledRGBA(37, 29, false, false, noTint);
    for (std::size_t i = 0; i < out->pix.size(); i += 4)
        for (int k = 0; k < 3; ++k) ASSERT_LE(out->pix[i + k], out->pix[i + 3]) << i;
}

TEST(SpriteNative, OneCopyForEveryPainterEvenAtOnce) {
    sprite s;
    fillColumns(s, 6, 4);
    std::atomic<int> made{0};
    // Counts its calls and sleeps 20 ms so the other threads reach nativeCopy while the first
    // build is still running. It returns the picture width, which the last check reads as 6.
    auto make = [&](const rgbaImage& img) -> std::shared_ptr<void> {
        ++made;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // widens the window of a race
        return std::make_shared<int>(img.width);
    };
    std::vector<std::shared_ptr<void>> got(8);
    std::vector<std::thread> painters;
    // Eight threads ask at once. Exactly one build and eight equal handles show that the copy is
    // made once and shared.
    for (auto& g : got) painters.emplace_back([&] { g = s.nativeCopy(make); });
    for (auto& t : painters) t.join();
    EXPECT_EQ(made.load(), 1);
    for (const auto& g : got) EXPECT_EQ(g, got.front());
    EXPECT_EQ(*static_cast<int*>(got.front().get()), 6) << "made from the sprite's picture";
}

// Moving x to x+w and negating w must cover the same pixels. The placements are whole-pixel,
// fractional, and partly left of the canvas.
TEST(SpriteImage, NegativeWidthDrawsTheMirrorOnTheSamePixels) {
    sprite s;
    fillColumns(s, 5, 3);
    struct placement {
        float x, y, w, h;
    };
    for (placement pl : {placement{10, 4, 5, 3}, placement{10.4f, 4.6f, 13.3f, 7.2f}, placement{-3, 2, 11, 6}}) {
        SCOPED_TRACE(pl.x);
        canvas forward(40, 20), mirrored(40, 20);
        forward.p.image(s, {pl.x, pl.y, pl.w, pl.h}, noTint);
        mirrored.p.image(s, {pl.x + pl.w, pl.y, -pl.w, pl.h}, noTint);
        const auto f = forward.ink(), m = mirrored.ink();
        ASSERT_LT(f.x0, f.x1);
        EXPECT_EQ(m.x0, f.x0);
        EXPECT_EQ(m.x1, f.x1);
        EXPECT_EQ(m.y0, f.y0);
        EXPECT_EQ(m.y1, f.y1);
        // Where the whole width is on the image, the rows are exactly reversed.
        if (pl.x < 0) continue;
        // Pixel x of the mirror matches forward pixel x0+x1−1−x. With ink from 10 to 15, x = 10
        // pairs with 14.
        for (int y = f.y0; y < f.y1; ++y)
            for (int x = f.x0; x < f.x1; ++x)
                for (int k = 0; k < 4; ++k)
                    ASSERT_EQ(mirrored.at(x, y)[k], forward.at(f.x0 + f.x1 - 1 - x, y)[k]) << x << "," << y;
    }
}

TEST(SpriteImage, PixelRectangleIsRoundedAndEmptyOnesDrawNothing) {
    sprite s;
    s.img = rgbaImage(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) setPixel(s.img, x, y, 0x204060FF);
    canvas c(30, 30);
    // 2.5 rounds to 3 and 2.5+7 = 9.5 rounds to 10. 3.4 rounds to 3 and 3.4+4.2 = 7.6 rounds to 8.
    c.p.image(s, {2.5f, 3.4f, 7.0f, 4.2f}, noTint);  // x 3 to 10 (halves away from zero), y 3 to 8
    const auto b = c.ink();
    EXPECT_EQ(b.x0, 3);
    EXPECT_EQ(b.x1, 10);
    EXPECT_EQ(b.y0, 3);
    EXPECT_EQ(b.y1, 8);
    // The picture is opaque, so premultiplying leaves its red 0x20 unchanged on the canvas.
    EXPECT_EQ(c.at(5, 5)[0], 0x20);

    canvas empty(30, 30);
    // Width 0.3 from x 5 rounds to an empty span from 5 to 5, the next rectangle has zero height,
    // and the last lies off the 30×30 canvas.
    empty.p.image(s, {5, 5, 0.3f, 10}, noTint);
    empty.p.image(s, {5, 5, 10, 0}, noTint);
    empty.p.image(s, {100, 100, 10, 10}, noTint);
    EXPECT_TRUE(empty.blank());
    // None of the three empty draws asked for a scaled copy: the single entry is the one from the
    // first canvas.
    EXPECT_EQ(s.scaled.size(), 1u);  // only the visible picture was scaled
}

// A failed load returns null and leaves an entry behind, so the next request for that path is
// answered from the cache.
TEST(SpriteCache, MissingAndUndecodableFilesGiveNoSpriteAndAreRemembered) {
    const char* missing = "assets/poses/nexiste-pas.png";
    EXPECT_FALSE(spriteCached(missing));
    EXPECT_EQ(loadSprite(missing), nullptr);
    EXPECT_TRUE(spriteCached(missing));
    EXPECT_EQ(loadSprite(missing), nullptr);
    // An embedded file that is not a PNG.
    EXPECT_EQ(loadSprite("assets/fonts/Nunito-Regular.ttf"), nullptr);
    EXPECT_EQ(pictureSprite("nexiste-pas"), nullptr);
    // After the failed pictureSprite call, the .jpg path under assets/illustrations is cached, so
    // that path was tried.
    EXPECT_TRUE(spriteCached("assets/illustrations/nexiste-pas.jpg"));
}

// Encoding keeps straight bytes, including partial alpha such as 0x78 at (2, 1), so decoding gives
// back the identical buffer. An empty image encodes to an empty string.
TEST(PngFiles, RoundTripKeepsStraightPixels) {
    rgbaImage img(3, 2);
    setPixel(img, 0, 0, 0xFF000080);
    setPixel(img, 1, 0, 0x00FF00FF);
    setPixel(img, 2, 1, 0x12345678);
    auto back = decodePicture(encodePNG(img));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    EXPECT_EQ(back->pix, img.pix);
    EXPECT_TRUE(encodePNG(rgbaImage()).empty());
}

TEST(PngFiles, RenderedPicturesAreStraightAlphaOnTransparency) {
    // The callback receives the side length as a float, here 40.
    const std::string png = renderPNG(40, [](painter& p, float n) {
        EXPECT_EQ(n, 40.0f);
        p.disc(0x80FF2000, {10, 10, 20, 20});
    });
    auto img = decodePicture(png);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, 40);
    ASSERT_EQ(img->height, 40);
    const std::uint8_t* corner = img->row(0);
    EXPECT_EQ(corner[3], 0);
    // The disc is drawn at alpha 0x80 but stored straight, so the centre keeps red 0xFF and green
    // 0x20 instead of halved values. The tolerance of 2 allows for rounding when alpha is divided
    // back out.
    const std::uint8_t* centre = img->row(20) + 4 * 20;
    EXPECT_NEAR(centre[0], 0xFF, 2);
    EXPECT_NEAR(centre[1], 0x20, 2);
    EXPECT_EQ(centre[2], 0);
    EXPECT_EQ(centre[3], 0x80);
}

}  // namespace sprite_test
}  // namespace kalmeo
