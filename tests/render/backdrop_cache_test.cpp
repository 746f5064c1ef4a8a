/*
 * Tests the path from a picture to a frame. coverScale scales a picture until it fills the frame
 * and crops the overflow. backdropCache::paint composes the scaled night and day pictures into a
 * destination buffer: it blends them by a day factor and darkens an ellipse under a column given
 * by its left and right edges. The tests compare paint with a double-precision reference, with
 * fresh caches, and across padded, short and partial destinations. They read the cache's public
 * fields to see what was rebuilt, check that the built-in landscape decodes its pictures only on
 * demand, and check how forEachBand splits rows.
 */
#include "render/backdrop.hpp"
#include "render/builtin_landscape.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "render/picture_samples.hpp"
#include "render/row_bands.hpp"

namespace kalmeo {
namespace backdrop_cache_test {

using namespace kalmeo::testing;

// Wraps a picture in a shared pointer to const, the form in which backdropSource holds its night
// and day pictures.
std::shared_ptr<const rgbaImage> shared(rgbaImage pic) { return std::make_shared<const rgbaImage>(std::move(pic)); }

// The fields are id, night and day, in that order. A user backdrop has only a day picture: its
// night slot is null, and paint then uses a darkened blue copy of the day instead (see the night
// test below).
backdropSource userBackdrop(std::string id, rgbaImage day) { return {std::move(id), nullptr, shared(std::move(day))}; }

// Reads pixel (x, y) from a buffer whose rows are exactly w pixels, so it only fits destinations
// with a stride of 4 × w. y is widened to size_t first so the offsets of large frames do not
// overflow int.
std::array<int, 4> at(const std::vector<std::uint8_t>& buf, int w, int x, int y) {
    const std::uint8_t* p = buf.data() + (static_cast<std::size_t>(y) * w + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Three vertical bands of 10 columns (red, green, blue), or horizontal ones.
rgbaImage bands(bool vertical) {
    // Wide is 30 × 10 and tall is 10 × 30; band is 0, 1 or 2 along the long side.
    rgbaImage pic(vertical ? 30 : 10, vertical ? 10 : 30);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            int band = (vertical ? x : y) / 10;
            std::uint8_t* p = pic.row(y) + 4 * x;
            p[0] = band == 0 ? 255 : 0;
            p[1] = band == 1 ? 255 : 0;
            p[2] = band == 2 ? 255 : 0;
            p[3] = 255;
        }
    return pic;
}

// Covering 10 × 10 from 30 × 10 or 10 × 30 needs no scaling, so a centred crop keeps exactly the
// middle 10 columns or rows, which are all green. A crop shifted by even one pixel would bring in
// red or blue.
TEST(BackdropCover, CropsTheOverflowEquallyOnBothSides) {
    for (bool wide : {true, false}) {
        auto out = coverScale(bands(wide), 10, 10, false);
        ASSERT_EQ(out.size(), 10u * 10 * 4);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(at(out, 10, x, y), (std::array<int, 4>{0, 255, 0, 255})) << x << "," << y << " wide " << wide;
    }
}

TEST(BackdropCover, ScaledCropIsSymmetric) {
    // Red rises from left to right and green from top to bottom: what is cut on
    // one side must match what is cut on the other.
    struct coverCase {
        int srcW, srcH, w, h;
    };
    // The first two cases halve the source and crop its long side (100 × 20 becomes 50 × 10 and
    // keeps 20 columns). The third enlarges 64 × 48 by 2.5 to 160 × 120 and crops 30 rows.
    for (const auto& c : {coverCase{100, 20, 20, 10}, coverCase{20, 100, 10, 20}, coverCase{64, 48, 160, 90}}) {
        auto out = coverScale(gradientPicture(c.srcW, c.srcH), c.w, c.h, false);
        ASSERT_EQ(out.size(), static_cast<std::size_t>(c.w) * c.h * 4);
        // When the crop is centred, mirrored pixels of a ramp sum to about 255; the tolerance of 4
        // absorbs rounding in the ramp and the filter.
        for (int i = 0; i < c.w; ++i)
            EXPECT_NEAR(at(out, c.w, i, 0)[0] + at(out, c.w, c.w - 1 - i, 0)[0], 255, 4) << "column " << i;
        for (int j = 0; j < c.h; ++j)
            EXPECT_NEAR(at(out, c.w, 0, j)[1] + at(out, c.w, 0, c.h - 1 - j)[1], 255, 4) << "row " << j;
    }
    // The wide source keeps only its middle: about 30 % to 70 % of the red ramp.
    auto wide = coverScale(gradientPicture(100, 20), 20, 10, false);
    EXPECT_NEAR(at(wide, 20, 0, 5)[0], 30 * 255 / 99, 4);
    EXPECT_NEAR(at(wide, 20, 19, 5)[0], 69 * 255 / 99, 4);
}

TEST(BackdropCover, EnlargesBilinearly) {
    rgbaImage pic(2, 2);
    const std::uint8_t values[4] = {0, 100, 100, 200};
    for (int i = 0; i < 4; ++i) {
        // Grey pixels in row-major order (top left 0, top right 100, bottom left 100, bottom right
        // 200), with the same value in red, green and blue.
        pic.pix[4 * i] = pic.pix[4 * i + 1] = pic.pix[4 * i + 2] = values[i];
        pic.pix[4 * i + 3] = 255;
    }
    // The expected values follow from mapping output centre x + 0.5 to source x × 0.5 − 0.25,
    // clamped to [0, 1]. Corners then copy the source exactly, and pixel (1, 1) at source (0.25,
    // 0.25) is 100 × 0.1875 × 2 + 200 × 0.0625 = 50.
    auto out = coverScale(pic, 4, 4, false);
    EXPECT_EQ(at(out, 4, 0, 0)[0], 0);
    EXPECT_EQ(at(out, 4, 3, 3)[0], 200);
    EXPECT_EQ(at(out, 4, 3, 0)[0], 100);
    // Inner pixels sit a quarter of the way between source pixels.
    EXPECT_NEAR(at(out, 4, 1, 1)[0], 50, 1);
    EXPECT_NEAR(at(out, 4, 2, 1)[0], 100, 1);
    EXPECT_NEAR(at(out, 4, 1, 0)[0], 25, 1);
}

TEST(BackdropCover, BlueFirstOrderSwapsRedAndBlue) {
    // The last argument asks for blue-first output. Scaling a solid picture keeps its exact
    // values, so only the byte order differs.
    auto rgba = coverScale(solidPicture(5, 5, 10, 20, 30, 255), 3, 3, false);
    auto bgra = coverScale(solidPicture(5, 5, 10, 20, 30, 255), 3, 3, true);
    EXPECT_EQ(at(rgba, 3, 1, 1), (std::array<int, 4>{10, 20, 30, 255}));
    EXPECT_EQ(at(bgra, 3, 1, 1), (std::array<int, 4>{30, 20, 10, 255}));
}

TEST(BackdropPaint, NothingToShowLeavesEverythingAlone) {
    // paint returns false and writes nothing when the source has no day picture, even if it has a
    // night one. It does the same when the width or the height is zero, and the cache stays empty
    // in all three cases.
    backdropCache cache;
    // Filled with 7 so that any write would show.
    std::vector<std::uint8_t> dst(8 * 8 * 4, 7);
    backdropSource noDay{"0123456789abcdef", shared(solidPicture(4, 4, 1, 2, 3)), nullptr};
    backdropSource user = userBackdrop("0123456789abcdef", solidPicture(4, 4, 1, 2, 3));
    EXPECT_FALSE(cache.paint(&noDay, dst, 32, 8, 8, false, 0, 2, 6));
    EXPECT_FALSE(cache.paint(&user, dst, 32, 0, 8, false, 0, 2, 6));
    EXPECT_FALSE(cache.paint(&user, dst, 32, 8, 0, false, 0, 2, 6));
    EXPECT_TRUE(std::all_of(dst.begin(), dst.end(), [](std::uint8_t b) { return b == 7; }));
    EXPECT_TRUE(cache.day.empty() && cache.night.empty());
    EXPECT_EQ(cache.w, 0);
}

// A null source selects the built-in landscape. Releasing it first makes the test start with
// nothing decoded, whatever earlier tests left behind.
TEST(BackdropPaint, WithoutSourceTheBuiltInLandscapeShowsThePictureOfTheTimeOfDay) {
    releaseBuiltinBackdrop();
    ASSERT_TRUE(builtinBackdropPresent());
    EXPECT_EQ(builtinBackdropBytes(), 0u);
    // Each decoded landscape picture is counted as 2560 × 1440 RGBA bytes.
    const std::size_t onePicture = 2560u * 1440 * 4;

    // By day only the day picture is decoded and scaled.
    backdropCache day;
    std::vector<std::uint8_t> dst(16 * 8 * 4, 7);
    // Day factor 1 on a 16 × 8 frame whose column runs from 4 to 12; every written pixel must be
    // opaque.
    ASSERT_TRUE(day.paint(nullptr, dst, 64, 16, 8, false, 1, 4, 12));
    EXPECT_EQ(day.srcID, "paysage");
    EXPECT_TRUE(day.dayReady && !day.nightReady && !day.darkNight);
    EXPECT_EQ(builtinBackdropBytes(), onePicture);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(at(dst, 16, x, y)[3], 255) << x << "," << y;

    // At night its own night picture is shown, not the darkened day.
    backdropCache night;
    // The byte count doubles: the second cache adds the night picture while the day picture
    // decoded for the first cache stays decoded.
    ASSERT_TRUE(night.paint(nullptr, dst, 64, 16, 8, false, 0, 4, 12));
    EXPECT_TRUE(night.nightReady && !night.dayReady && !night.darkNight);
    EXPECT_EQ(builtinBackdropBytes(), 2 * onePicture);

    releaseBuiltinBackdrop();
    EXPECT_EQ(builtinBackdropBytes(), 0u);
}

TEST(BackdropBuiltin, DecodesThePicturesAskedForAndNeedsThemWhole) {
    const std::string night = jpegBytes(solidPicture(32, 16, 10, 20, 80));
    const std::string day = jpegBytes(solidPicture(32, 16, 200, 220, 250));
    {
        // builtinLandscape takes optional encoded night and day pictures and decodes one only when
        // showing asks for it. showing(night, day) returns a source that holds just the requested
        // pictures.
        builtinLandscape both(night, day);
        EXPECT_TRUE(both.present());
        EXPECT_EQ(both.bytes(), 0u);
        auto atNight = both.showing(true, false);
        ASSERT_TRUE(atNight);
        EXPECT_EQ(atNight->id, "paysage");
        ASSERT_TRUE(atNight->night);
        EXPECT_FALSE(atNight->day);
        EXPECT_NEAR(pixelAt(*atNight->night, 5, 5)[2], 80, 4);
        // bytes counts decoded RGBA only: 32 × 16 × 4 once the night picture exists.
        EXPECT_EQ(both.bytes(), 32u * 16 * 4);

        auto twilight = both.showing(true, true);
        ASSERT_TRUE(twilight && twilight->night && twilight->day);
        EXPECT_EQ(twilight->night, atNight->night);  // decoded once
        EXPECT_NEAR(pixelAt(*twilight->day, 5, 5)[0], 200, 4);
        EXPECT_EQ(both.bytes(), 2u * 32 * 16 * 4);
    }
    struct brokenCase {
        std::optional<std::string> night, day;
        bool present, nightShown, dayShown;
    };
    // present is false only when a picture is missing outright, while a truncated or non-JPEG
    // picture still counts as present. A picture that is missing or fails to decode is never
    // shown. Asking for both then yields null, even when one of them decodes.
    for (const auto& c : {brokenCase{std::nullopt, day, false, false, true},
                          brokenCase{night, std::nullopt, false, true, false},
                          brokenCase{night, day.substr(0, 40), true, true, false},
                          brokenCase{pngBytes(solidPicture(4, 4, 0, 0, 0)), day, true, false, true}}) {
        builtinLandscape landscape(c.night, c.day);
        EXPECT_EQ(landscape.present(), c.present);
        EXPECT_EQ(landscape.showing(true, false) != nullptr, c.nightShown);
        EXPECT_EQ(landscape.showing(false, true) != nullptr, c.dayShown);
        EXPECT_EQ(landscape.showing(true, true), nullptr);
    }
}

// The corner of a 200 × 100 screen lies outside the darkened ellipse for a column
// from 80 to 120, so only the blend and the plain brightness apply there.
constexpr int frameW = 200, frameH = 100;
// The column is centred at x = 100, the middle of the frame.
constexpr float colLeft = 80, colRight = 120;

TEST(BackdropPaint, UserPictureAtNightIsItsDarkenedBlueCopy) {
    // Night on a user backdrop: the corners lie outside the ellipse, so both get the same plain
    // darkened copy.
    backdropSource user = userBackdrop("0123456789abcdef", solidPicture(24, 12, 200, 150, 100));
    // Blue copy (r × 100, g × 112, b × 168) / 256 at the night brightness 0.94.
    const int plain = static_cast<int>(256 * 0.94f);
    // This is integer arithmetic in 1/256 steps. plain is 240; the red factor is 100 × 240 / 256 =
    // 93, so red is 200 × 93 / 256 = 72. Green and blue come to 61 each.
    const std::array<int, 4> rgba{200 * (100 * plain / 256) / 256, 150 * (112 * plain / 256) / 256,
                                  100 * (168 * plain / 256) / 256, 255};
    for (bool bgr : {false, true}) {
        backdropCache cache;
        std::vector<std::uint8_t> dst(frameW * frameH * 4);
        ASSERT_TRUE(cache.paint(&user, dst, frameW * 4, frameW, frameH, bgr, 0, colLeft, colRight));
        std::array<int, 4> expected = rgba;
        // Blue-first order swaps red and blue and keeps green and alpha.
        if (bgr) std::swap(expected[0], expected[2]);
        EXPECT_EQ(at(dst, frameW, 0, 0), expected) << "bgr " << bgr;
        EXPECT_EQ(at(dst, frameW, frameW - 1, frameH - 1), expected) << "bgr " << bgr;
    }
}

TEST(BackdropPaint, DayShowsTheDayPictureAtDayBrightness) {
    backdropSource user = userBackdrop("0123456789abcdef", solidPicture(24, 12, 200, 150, 100));
    backdropCache cache;
    std::vector<std::uint8_t> dst(frameW * frameH * 4);
    ASSERT_TRUE(cache.paint(&user, dst, frameW * 4, frameW, frameH, false, 1, colLeft, colRight));
    // The day brightness is 0.94 − 0.14 = 0.80, so plain is 204 and red is 200 × 204 / 256 = 159.
    const int plain = static_cast<int>(256 * (0.94f - 0.14f));
    EXPECT_EQ(at(dst, frameW, 0, 0), (std::array<int, 4>{200 * plain / 256, 150 * plain / 256, 100 * plain / 256, 255}));
}

TEST(BackdropPaint, NightPictureIsUsedWhenThereIsOne) {
    // With night first, factor 0 uses the night picture at the plain night brightness: blue is 200
    // × 240 / 256 = 187, and no blue copy is applied.
    backdropSource both{"paysage", shared(solidPicture(24, 12, 10, 20, 200)), shared(solidPicture(24, 12, 250, 250, 250))};
    backdropCache cache;
    std::vector<std::uint8_t> dst(frameW * frameH * 4);
    ASSERT_TRUE(cache.paint(&both, dst, frameW * 4, frameW, frameH, false, 0, colLeft, colRight));
    const int plain = static_cast<int>(256 * 0.94f);
    EXPECT_EQ(at(dst, frameW, 0, 0), (std::array<int, 4>{10 * plain / 256, 20 * plain / 256, 200 * plain / 256, 255}));
}

// Smoothstep: 0, 0.5 and 1 map to themselves, with zero slope at both ends.
double smooth(double c) { return (3 - 2 * c) * c * c; }

// The composition written out plainly, in double precision.
std::array<int, 4> referencePixel(const std::vector<std::uint8_t>& night, const std::vector<std::uint8_t>& day, int w,
                                  int h, int x, int y, double dayFactor, double left, double right) {
    // a is the smoothed day factor and b its weight out of 256, so factor 0.5 gives b = 128.
    double a = smooth(std::clamp(dayFactor, 0.0, 1.0));
    unsigned b = static_cast<unsigned>(256 * a);
    // The brightness m falls from 0.94 by night to 0.80 by day, while the ellipse's depth l grows
    // from 0.14 to 0.24.
    double m = 0.94 - 0.14 * a, l = 0.14 + 0.1 * a;
    double cx = (left + right) / 2, cy = 0.5 * h;
    // The half-width is the larger of 0.95 × the column width and 0.45 × the frame width. In the
    // compose test, 0.95 × 160 = 152 beats 0.45 × 320 = 144, and the half-height is 225.
    double rx = std::max(0.95 * (right - left), 0.45 * w), ry = 0.75 * h;
    double q = std::pow((x + 0.5 - cx) / rx, 2) + std::pow((y + 0.5 - cy) / ry, 2);
    // q is the squared normalised distance of the pixel centre. t is 1 at the centre, eases to 0
    // at the rim and stays 0 outside.
    double t = q < 1 ? smooth(1 - std::sqrt(q)) : 0;
    // At the centre by night f = 0.86 × 256 × 0.94 ≈ 206, against 240 outside the ellipse.
    unsigned f = static_cast<unsigned>((1 - t * l) * 256 * m);
    std::array<int, 4> out{};
    for (int c = 0; c < 3; ++c) {
        std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4 + c;
        // The pictures are blended in 8-bit fixed point before f is applied, so the only room left
        // for differences from paint is the rounding of the factors.
        unsigned v = (night[i] * (256 - b) + day[i] * b) >> 8;
        out[c] = static_cast<int>((v * f) >> 8);
    }
    out[3] = 255;
    return out;
}

// paint must stay within 1 of the reference at every pixel for night, twilight and day. The column
// is centred at 120 of 320, so a result centred on the frame would fail.
TEST(BackdropCompose, DarkensAnEllipseRoundTheColumn) {
    // Tall enough for several bands of rows; the column is off centre.
    const int w = 320, h = 300;
    backdropSource src{"paysage", shared(gradientPicture(64, 60)), shared(solidPicture(64, 60, 240, 230, 210))};
    backdropCache cache;
    std::vector<std::uint8_t> dst(static_cast<std::size_t>(w) * h * 4);
    // The reference takes already cover-scaled pictures, so it checks only the composition.
    const auto night = coverScale(*src.night, w, h, false), day = coverScale(*src.day, w, h, false);
    for (float dayFactor : {0.0f, 0.5f, 1.0f}) {
        const float left = 40, right = 200;
        // One cache paints all three factors, so the second and third paints also cover
        // recomposing after a change of day factor.
        ASSERT_TRUE(cache.paint(&src, dst, w * 4, w, h, false, dayFactor, left, right));
        int worst = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                auto want = referencePixel(night, day, w, h, x, y, dayFactor, left, right);
                auto got = at(dst, w, x, y);
                for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(want[c] - got[c]));
            }
        EXPECT_LE(worst, 1) << "day " << dayFactor;

        // The darkest stretch of the middle row is centred under the column.
        auto brightness = [&](int x) { return at(dst, w, x, h / 2)[2]; };
        int lowest = 255;
        for (int x = 0; x < w; ++x) lowest = std::min(lowest, brightness(x));
        double sum = 0;
        int count = 0;
        for (int x = 0; x < w; ++x)
            if (brightness(x) == lowest) {
                sum += x + 0.5;
                ++count;
            }
        EXPECT_NEAR(sum / count, (left + right) / 2, 1.0) << "day " << dayFactor;
        EXPECT_LT(lowest, at(dst, w, 0, h / 2)[2]) << "day " << dayFactor;
    }
}

// The backdrop of a packed w × h frame painted whole by a new cache.
std::vector<std::uint8_t> wholeFrame(const backdropSource& src, int w, int h, float day, float left, float right) {
    backdropCache cache;
    std::vector<std::uint8_t> dst(static_cast<std::size_t>(w) * h * 4);
    EXPECT_TRUE(cache.paint(&src, dst, w * 4, w, h, false, day, left, right));
    return dst;
}

TEST(BackdropCompose, CloseDayFactorsGiveOneFrame) {
    // Halfway through the twilight each step of the day factor changes the frame.
    backdropSource landscape{"paysage", shared(gradientPicture(40, 20)), shared(solidPicture(40, 20, 240, 230, 210))};
    auto frame = [&](float day) { return wholeFrame(landscape, frameW, frameH, day, colLeft, colRight); };
    // Factors are kept apart in steps of 1/120, halves rounding away from zero.
    EXPECT_EQ(frame(0.5f), frame(0.504f));
    EXPECT_NE(frame(0.5f), frame(0.505f));
    // Outside [0, 1] they are clamped; not a number counts as night.
    EXPECT_EQ(frame(-3), frame(0));
    EXPECT_EQ(frame(std::nanf("")), frame(0));
    EXPECT_EQ(frame(7), frame(1));
    // Without this check, the clamping checks above would pass even if the day factor were
    // ignored.
    EXPECT_NE(frame(0), frame(1));
}

// Changing only the column must reuse the cache's scaled pictures. The test proves it by
// overwriting cache.day and seeing the new bytes in the output.
TEST(BackdropCompose, ColumnChangeRecomposesWithoutRescaling) {
    backdropSource user = userBackdrop("0123456789abcdef", gradientPicture(40, 20));
    backdropCache cache;
    std::vector<std::uint8_t> dst(frameW * frameH * 4);
    ASSERT_TRUE(cache.paint(&user, dst, frameW * 4, frameW, frameH, false, 0, colLeft, colRight));
    const auto firstCorner = at(dst, frameW, 0, 0);

    // Replace the scaled picture (whose darkened copy is the night): a rescale would
    // bring the old one back.
    std::fill(cache.day.begin(), cache.day.end(), 100);
    ASSERT_TRUE(cache.paint(&user, dst, frameW * 4, frameW, frameH, false, 0, colLeft + 10, colRight + 10));
    // With every scaled byte at 100, the corner is 100 × 93 / 256 = 36 in red, 100 × 105 / 256 =
    // 41 in green and 100 × 157 / 256 = 61 in blue.
    const int plain = static_cast<int>(256 * 0.94f);
    EXPECT_EQ(at(dst, frameW, 0, 0), (std::array<int, 4>{100 * (100 * plain / 256) / 256, 100 * (112 * plain / 256) / 256,
                                                         100 * (168 * plain / 256) / 256, 255}));

    // Another backdrop, size or channel order rebuilds from the pictures.
    backdropSource other = userBackdrop("fedcba9876543210", gradientPicture(40, 20));
    // A new id forces a rescale, and the gradient is the same, so the corner matches the first
    // paint again.
    ASSERT_TRUE(cache.paint(&other, dst, frameW * 4, frameW, frameH, false, 0, colLeft, colRight));
    EXPECT_EQ(cache.srcID, "fedcba9876543210");
    EXPECT_EQ(at(dst, frameW, 0, 0), firstCorner);

    // After another overwrite, switching to blue-first order must rebuild too; a reused buffer
    // would put the overwritten blue value 61 in the first byte.
    std::fill(cache.day.begin(), cache.day.end(), 100);
    ASSERT_TRUE(cache.paint(&other, dst, frameW * 4, frameW, frameH, true, 0, colLeft, colRight));
    EXPECT_NE(at(dst, frameW, 0, 0)[0], 100 * (168 * plain / 256) / 256);

    std::vector<std::uint8_t> smaller(50 * 40 * 4);
    // A new frame size resizes the cache's scaled day picture to 50 × 40 × 4 bytes.
    ASSERT_TRUE(cache.paint(&other, smaller, 50 * 4, 50, 40, true, 0, 20, 30));
    EXPECT_EQ(cache.w, 50);
    EXPECT_EQ(cache.h, 40);
    EXPECT_EQ(cache.day.size(), smaller.size());
}

TEST(BackdropCompose, WarmCacheGivesTheColdPicture) {
    // Whatever the cache kept from earlier frames, each frame equals the one a new
    // cache paints from scratch.
    backdropSource landscape{"paysage", shared(gradientPicture(90, 70)), shared(solidPicture(64, 60, 240, 230, 210))};
    backdropSource user = userBackdrop("0123456789abcdef", gradientPicture(50, 80));
    struct step {
        const backdropSource* src;
        int w, h;
        bool bgr;
        float day, left, right;
    };
    // Consecutive steps change the day factor, the width by one pixel, the channel order together
    // with the column, the source, and the frame's shape, so each change meets a cache warmed by
    // the step before. The landscape's night and day pictures differ in size, so each is
    // cover-scaled on its own.
    const step steps[] = {
        {&landscape, 130, 90, false, 1, 40, 90},  {&landscape, 130, 90, false, 0, 40, 90},
        {&landscape, 130, 90, false, 0.5f, 40, 90}, {&landscape, 131, 90, false, 0.5f, 40, 90},
        {&landscape, 131, 90, true, 1, 30, 101},  {&user, 131, 90, true, 1, 30, 101},
        {&user, 131, 90, true, 0, 30, 101},       {&user, 131, 90, true, 0.25f, 30, 101},
        {&user, 64, 150, true, 0.25f, 10, 54},    {&landscape, 64, 150, true, 0, 10, 54},
    };
    backdropCache warm;
    for (const step& c : steps) {
        SCOPED_TRACE(::testing::Message() << c.src->id << " " << c.w << "x" << c.h << " bgr " << c.bgr << " day "
                                          << c.day);
        std::vector<std::uint8_t> got(static_cast<std::size_t>(c.w) * c.h * 4), want(got.size());
        ASSERT_TRUE(warm.paint(c.src, got, c.w * 4, c.w, c.h, c.bgr, c.day, c.left, c.right));
        backdropCache cold;
        ASSERT_TRUE(cold.paint(c.src, want, c.w * 4, c.w, c.h, c.bgr, c.day, c.left, c.right));
        EXPECT_EQ(got, want);
    }

    // A break by day never scales the night picture, nor a night break the day one.
    backdropCache day, night;
    std::vector<std::uint8_t> dst(frameW * frameH * 4);
    ASSERT_TRUE(day.paint(&landscape, dst, frameW * 4, frameW, frameH, false, 1, colLeft, colRight));
    ASSERT_TRUE(night.paint(&landscape, dst, frameW * 4, frameW, frameH, false, 0, colLeft, colRight));
    // A cache that needed only one picture leaves the other's buffer empty.
    EXPECT_TRUE(day.dayReady && !day.nightReady && day.night.empty());
    EXPECT_TRUE(night.nightReady && !night.dayReady && night.day.empty());
}

// The stride is 12 bytes wider than a row. paint writes w × 4 bytes per row and leaves the padding
// at 0xAB, and the written bytes match the packed whole frame row by row.
TEST(BackdropPaint, PaddedRowsKeepTheirPadding) {
    backdropSource user = userBackdrop("0123456789abcdef", gradientPicture(30, 30));
    backdropCache cache;
    const int w = 20, h = 10, stride = w * 4 + 12;
    std::vector<std::uint8_t> dst(static_cast<std::size_t>(stride) * h, 0xAB);
    ASSERT_TRUE(cache.paint(&user, dst, stride, w, h, false, 0.5f, 5, 15));
    const auto whole = wholeFrame(user, w, h, 0.5f, 5, 15);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = dst.data() + y * stride;
        EXPECT_TRUE(std::equal(row, row + w * 4, whole.data() + y * w * 4)) << "row " << y;
        EXPECT_TRUE(std::all_of(row + w * 4, row + stride, [](std::uint8_t b) { return b == 0xAB; })) << "row " << y;
    }
}

// When the buffer is shorter than stride × h, paint still returns true and fills only what fits.
TEST(BackdropPaint, ShortDestinationsReceiveWhatFits) {
    backdropSource user = userBackdrop("0123456789abcdef", gradientPicture(30, 30));
    const int w = 20, h = 10;
    const auto whole = wholeFrame(user, w, h, 0, 5, 15);
    {
        backdropCache cache;
        // 100 bytes short: row 9 is missing and row 8 stops after 15 pixels.
        std::vector<std::uint8_t> packed(w * h * 4 - 100, 0xAB);
        ASSERT_TRUE(cache.paint(&user, packed, w * 4, w, h, false, 0, 5, 15));
        EXPECT_TRUE(std::equal(packed.begin(), packed.end(), whole.begin()));
    }
    {
        backdropCache cache;
        const int stride = w * 4 + 8;
        std::vector<std::uint8_t> padded(static_cast<std::size_t>(stride) * (h - 1), 0xAB);  // one row short
        ASSERT_TRUE(cache.paint(&user, padded, stride, w, h, false, 0, 5, 15));
        const std::uint8_t* last = padded.data() + (h - 2) * stride;
        // With a padded buffer one row short, rows 0 to h − 2 still fit whole, so row h − 2 must
        // be complete.
        EXPECT_TRUE(std::equal(last, last + w * 4, whole.data() + (h - 2) * w * 4));
    }
}

TEST(BackdropPaint, AnAreaGetsThePixelsOfTheWholeFrameAndNothingElse) {
    // Wide enough for the factors drawn on lines between samples; pictures already
    // scaled or not, areas on either side of the middle row, their mirrors, odd edges.
    const int w = 700, h = 301;
    backdropSource landscape{"paysage", shared(gradientPicture(90, 70)), shared(gradientPicture(70, 90))};
    for (float day : {0.0f, 0.4f, 1.0f}) {
        const auto whole = wholeFrame(landscape, w, h, day, 250, 460);
        backdropCache warm;
        // Areas are half-open boxes from (x0, y0) to (x1, y1) and are clipped to the frame. Boxes
        // partly or wholly outside it write only their inside pixels, and the zero-width box at x
        // = 40 writes nothing.
        for (pixelBox area : {pixelBox{13, 7, 101, 40}, pixelBox{3, 261, 699, 294}, pixelBox{250, 140, 251, 161},
                              pixelBox{-20, 150, 9, 151}, pixelBox{600, -5, 800, 400}, pixelBox{40, 100, 40, 200}}) {
            SCOPED_TRACE(::testing::Message() << "day " << day << " area " << area.x0 << "," << area.y0 << " "
                                              << area.x1 << "," << area.y1);
            // Each area is painted both by the warm cache, which still holds the scaled pictures
            // of earlier areas, and by a new one.
            for (bool fresh : {false, true}) {
                backdropCache cold;
                backdropCache& cache = fresh ? cold : warm;
                std::vector<std::uint8_t> dst(whole.size(), 0xAB);
                // The trailing pixelBox limits painting to that area; every byte outside it must
                // keep its 0xAB fill.
                ASSERT_TRUE(cache.paint(&landscape, dst, w * 4, w, h, false, day, 250, 460, area));
                int wrong = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const bool inside = x >= area.x0 && x < area.x1 && y >= area.y0 && y < area.y1;
                        const auto want = inside ? at(whole, w, x, y) : std::array<int, 4>{0xAB, 0xAB, 0xAB, 0xAB};
                        wrong += at(dst, w, x, y) != want;
                    }
                EXPECT_EQ(wrong, 0);
            }
        }
    }
}

TEST(RowBands, EveryRowOnceInBandsOfAtLeast64Rows) {
    // hardware_concurrency returns 0 when unknown, so at least one thread is assumed.
    const int cpus = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int rows : {1, 63, 64, 65, 200, 1080, 2160}) {
        // The band count is rows / 64, at least 1 and at most one per hardware thread. forEachBand
        // calls the callback once per band, possibly concurrently, with half-open row ranges that
        // must cover each row exactly once.
        EXPECT_EQ(bandCount(rows), std::clamp(rows / 64, 1, cpus)) << rows;
        std::vector<std::atomic<int>> seen(static_cast<std::size_t>(rows));
        std::atomic<int> calls{0}, thinnest{rows};
        forEachBand(rows, [&](int first, int last) {
            ++calls;
            int n = last - first, seenThinnest = thinnest.load();
            // A lock-free minimum: the loop retries while n is still smaller than a value another
            // band may have stored meanwhile.
            while (n < seenThinnest && !thinnest.compare_exchange_weak(seenThinnest, n)) {
            }
            for (int y = first; y < last; ++y) ++seen[y];
        });
        // With a single band, that band is all the rows, which may be fewer than 64.
        if (bandCount(rows) > 1) {
            EXPECT_GE(thinnest.load(), 64) << rows;
        }
        EXPECT_EQ(calls.load(), bandCount(rows)) << rows;
        for (int y = 0; y < rows; ++y) ASSERT_EQ(seen[y].load(), 1) << "row " << y << " of " << rows;
    }
}

}  // namespace backdrop_cache_test
}  // namespace kalmeo
