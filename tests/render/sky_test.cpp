#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <set>

#include "overlay/break_state.hpp"
#include "render/image.hpp"
#include "render/moon_halo.hpp"
#include "render/pcg.hpp"
#include "render/raster_painter.hpp"
#include "render/recording_painter.hpp"
#include "render/shadowed_text.hpp"
#include "render/sky.hpp"
#include "render/sky_scene.hpp"
#include "render/sprite.hpp"

namespace kalmeo {
namespace sky_test {

using test::paintCall;
using test::recordingPainter;

const instant t0 = utcInstant(2026, 5, 4, 21, 0, 0);

std::vector<std::uint8_t> rendered(int w, int h, bool bgr, float day, float glowX) {
    std::vector<std::uint8_t> pix(static_cast<std::size_t>(w) * h * 4);
    renderSky(pix.data(), w, h, bgr, day, glowX);
    return pix;
}

std::uint8_t expectedByte(float c, int x, int y) {
    static constexpr int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const float v = c * 255 + (static_cast<float>(bayer[y & 3][x & 3]) + 0.5f) / 16;
    return v >= 255 ? 255 : v <= 0 ? 0 : static_cast<std::uint8_t>(v);
}

TEST(Sky, ColoursAndStops) {
    const rgbF c = hexRGB(0xFF8000);
    EXPECT_FLOAT_EQ(c.r, 1);
    EXPECT_FLOAT_EQ(c.g, 128.0f / 255);
    EXPECT_FLOAT_EQ(c.b, 0);
    struct stopCase {
        float v, day;
        int colour;
    };
    for (const auto& s : {stopCase{0, 0, 0x0A0C1A}, stopCase{0, 1, 0x16407A}, stopCase{0.55f, 0, 0x10112A},
                          stopCase{0.55f, 1, 0x2763A3}, stopCase{1, 0, 0x1A1430}, stopCase{1, 1, 0x5E95C4}}) {
        const rgbF got = skyBase(s.v, s.day), want = hexRGB(s.colour);
        EXPECT_NEAR(got.r, want.r, 1e-6);
        EXPECT_NEAR(got.g, want.g, 1e-6);
        EXPECT_NEAR(got.b, want.b, 1e-6);
    }
    // Halfway between top and middle, halfway between night and day.
    const rgbF mid = skyBase(0.275f, 0.5f);
    const float top = (hexRGB(0x0A0C1A).b + hexRGB(0x16407A).b) / 2,
                middle = (hexRGB(0x10112A).b + hexRGB(0x2763A3).b) / 2;
    EXPECT_NEAR(mid.b, (top + middle) / 2, 1e-6);
}

TEST(Sky, GlowsStandUnderTheSun) {
    const auto g = skyGlows(1000, 500, 1, 0.8f);
    EXPECT_FLOAT_EQ(g[0].cx, 800);
    EXPECT_FLOAT_EQ(g[1].cx, 800);
    EXPECT_FLOAT_EQ(g[0].cy, 500);
    EXPECT_FLOAT_EQ(g[0].rx, 820);
    EXPECT_FLOAT_EQ(g[0].ry, 360);
    EXPECT_FLOAT_EQ(g[0].strength, 0.32f);
    EXPECT_FLOAT_EQ(g[1].cy, 490);
    EXPECT_FLOAT_EQ(g[1].rx, 340);
    EXPECT_FLOAT_EQ(g[1].ry, 130);
    EXPECT_FLOAT_EQ(g[1].strength, 0.3f);
    EXPECT_FLOAT_EQ(g[1].r, 1);
    // Falloff tables: x² and x³ of 1 − √(i / 1024); the last entry is 0.
    EXPECT_FLOAT_EQ(g[0].falloff[0], 1);
    EXPECT_FLOAT_EQ(g[0].falloff[256], 0.25f);
    EXPECT_FLOAT_EQ(g[1].falloff[256], 0.125f);
    EXPECT_FLOAT_EQ(g[0].falloff[1024], 0);
    const auto night = skyGlows(1000, 500, 0, 0.5f);
    EXPECT_FLOAT_EQ(night[0].cy, 550);  // below the bottom edge
    EXPECT_FLOAT_EQ(night[1].strength, 0.06f);
}

// The sky one pixel at a time, straight from its definition.
std::vector<std::uint8_t> referenceSky(int w, int h, bool bgr, float day, float glowX) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
    const auto glows = skyGlows(static_cast<float>(w), static_cast<float>(h), day, glowX);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            rgbF c = skyBase((static_cast<float>(y) + 0.5f) / static_cast<float>(h), day);
            for (const glow& g : glows) {
                const float t = (static_cast<float>(y) + 0.5f - g.cy) / g.ry;
                const float dx = static_cast<float>(x) + 0.5f - g.cx;
                const float v = dx * dx * (1.0f / (g.rx * g.rx)) + t * t;
                if (v < 1) {
                    const float k = g.strength * g.falloff[static_cast<int>(v * 1024)];
                    c.r += g.r * (1 - c.r) * k;
                    c.g += g.g * (1 - c.g) * k;
                    c.b += g.b * (1 - c.b) * k;
                }
            }
            std::uint8_t* p = out.data() + (static_cast<std::size_t>(y) * w + x) * 4;
            p[bgr ? 2 : 0] = expectedByte(c.r, x, y);
            p[1] = expectedByte(c.g, x, y);
            p[bgr ? 0 : 2] = expectedByte(c.b, x, y);
            p[3] = 255;
        }
    return out;
}

TEST(Sky, PixelsFollowTheGradientDitherAndGlows) {
    struct skyCase {
        int w, h;
        bool bgr;
        float day, glowX;
    };
    for (const auto& c : {skyCase{45, 33, false, 1, 0.3f}, skyCase{45, 33, true, 1, 0.3f},
                          skyCase{64, 70, true, 0, 0.85f}, skyCase{3, 9, false, 0.4f, 0.5f},
                          skyCase{130, 40, true, 1, 2.5f}, skyCase{130, 40, false, 1, -1.5f}}) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " day " << c.day << " glow " << c.glowX);
        const auto pix = rendered(c.w, c.h, c.bgr, c.day, c.glowX);
        EXPECT_EQ(pix, referenceSky(c.w, c.h, c.bgr, c.day, c.glowX));
    }
    // The glows lighten the sky under the sun: well above the plain gradient there.
    const int w = 40, h = 40;
    const auto pix = rendered(w, h, false, 1, 0.25f);
    const int x = 9, y = h - 2;
    const rgbF base = skyBase((y + 0.5f) / h, 1);
    EXPECT_GT(pix[(static_cast<std::size_t>(y) * w + x) * 4], expectedByte(base.r, x, y) + 10);
    // Rows no glow reaches repeat the dither pattern of their first four pixels.
    EXPECT_EQ(0, std::memcmp(pix.data(), pix.data() + 16, 16));
}

TEST(Sky, ScreensStayWithinOneStepOfTheFormula) {
    // Where the glows change slowly along a row, the sky is drawn by straight lines
    // between exact samples: no byte may stray by more than one step, and rows no
    // glow reaches are exact.
    struct screenCase {
        int w, h;
        float day, glowX;
    };
    for (const auto& c : {screenCase{1920, 1080, 1, 0.86f}, screenCase{1920, 1080, 0, 0.86f},
                          screenCase{1366, 768, 0.5f, 0.2f}, screenCase{1080, 1920, 1, 0.9f},
                          screenCase{800, 600, 0.25f, 1.1f}, screenCase{2560, 1080, 1, 0.5f}}) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " day " << c.day << " glow " << c.glowX);
        const auto got = rendered(c.w, c.h, true, c.day, c.glowX), want = referenceSky(c.w, c.h, true, c.day, c.glowX);
        int worst = 0;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            worst = std::max(worst, std::abs(got[i] - want[i]));
            differing += got[i] != want[i];
        }
        EXPECT_LE(worst, 1);
        EXPECT_GT(differing, 0u);  // the lines are in use
        const auto glows = skyGlows(static_cast<float>(c.w), static_cast<float>(c.h), c.day, c.glowX);
        for (int y = 0; y < c.h; ++y) {
            const float fy = static_cast<float>(y) + 0.5f;
            if (std::abs(fy - glows[0].cy) < glows[0].ry || std::abs(fy - glows[1].cy) < glows[1].ry) continue;
            const std::size_t at = static_cast<std::size_t>(y) * c.w * 4;
            ASSERT_EQ(0, std::memcmp(got.data() + at, want.data() + at, static_cast<std::size_t>(c.w) * 4)) << y;
        }
    }
}

TEST(Sky, BandsGiveTheSameSkyAsOneSweep) {
    // Large skies are painted in bands on worker threads.
    for (auto [w, h] : std::vector<std::pair<int, int>>{{3, 5}, {130, 700}, {257, 129}, {2600, 1450}}) {
        std::vector<std::uint8_t> serial(static_cast<std::size_t>(w) * h * 4);
        renderSkyRows(serial.data(), w, h, 0, h, true, 0.3f, 0.7f);
        EXPECT_EQ(rendered(w, h, true, 0.3f, 0.7f), serial) << w << "x" << h;
    }
}

TEST(Sky, CacheKeysAndCopies) {
    const int w = 64, h = 48;
    std::vector<std::uint8_t> dst(static_cast<std::size_t>(w) * h * 4);
    skyCache cache;

    // An empty size touches nothing.
    cache.paint(dst, 0, 0, h, false, 1, 0.5f);
    cache.paint(dst, w * 4, w, 0, false, 1, 0.5f);
    EXPECT_TRUE(cache.pix.empty());
    EXPECT_TRUE(std::all_of(dst.begin(), dst.end(), [](std::uint8_t b) { return b == 0; }));

    cache.paint(dst, w * 4, w, h, false, 0.4999f, 0.5f);
    EXPECT_EQ(cache.key, 200);
    EXPECT_EQ(dst, rendered(w, h, false, 0.5f, 0.5f));  // rendered with the quantised factor

    // A marked cache shows whether the next paint is a hit (the mark is copied) or a miss.
    auto hit = [&](float day, float glowX) {
        cache.pix[0] ^= 0x5A;
        const std::uint8_t marked = cache.pix[0];
        cache.paint(dst, w * 4, w, h, false, day, glowX);
        return dst[0] == marked && cache.pix[0] == marked;
    };
    EXPECT_TRUE(hit(0.5f, 0.5f));
    EXPECT_TRUE(hit(0.50124f, 0.5f));  // still key 200
    EXPECT_FALSE(hit(0.5f, std::nextafter(0.5f, 1.0f)));
    EXPECT_FALSE(hit(0.5013f, std::nextafter(0.5f, 1.0f)));  // key 201
    EXPECT_EQ(cache.key, 201);
    EXPECT_TRUE(hit(2.0f, 0.5f) == false);
    EXPECT_EQ(cache.key, 400);  // clamped
    EXPECT_TRUE(hit(1.0f, 0.5f));
    cache.paint(dst, w * 4, w, h, true, 1, 0.5f);  // another channel order: rendered again
    EXPECT_TRUE(cache.bgr);
    EXPECT_EQ(dst, rendered(w, h, true, 1, 0.5f));

    // A padded destination gets the sky row by row; its padding stays.
    const int stride = w * 4 + 12;
    std::vector<std::uint8_t> padded(static_cast<std::size_t>(stride) * h, 0xAB);
    cache.paint(padded, stride, w, h, true, 1, 0.5f);
    const auto sky = rendered(w, h, true, 1, 0.5f);
    for (int y = 0; y < h; ++y) {
        EXPECT_EQ(0, std::memcmp(padded.data() + y * stride, sky.data() + y * w * 4, w * 4)) << y;
        for (int i = w * 4; i < stride; ++i) EXPECT_EQ(padded[static_cast<std::size_t>(y * stride + i)], 0xAB);
    }

    // A new size replaces the buffer.
    std::vector<std::uint8_t> small(10 * 10 * 4);
    cache.paint(small, 40, 10, 10, true, 1, 0.5f);
    EXPECT_EQ(cache.pix.size(), small.size());
    EXPECT_EQ(small, rendered(10, 10, true, 1, 0.5f));
}

TEST(Sky, WarmCacheGivesTheColdSky) {
    // Whatever the cache kept from earlier frames, each paint equals a new cache's.
    struct step {
        int w, h;
        bool bgr;
        float day, glowX;
    };
    const step steps[] = {{640, 360, true, 1, 0.86f},  {640, 360, true, 0, 0.86f},  {641, 360, true, 0, 0.86f},
                          {641, 361, false, 0, 0.86f}, {641, 361, false, 1, 0.2f},  {360, 640, false, 1, 0.2f},
                          {360, 640, false, 0.5f, 0.2f}};
    skyCache warm;
    for (const step& c : steps) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " bgr " << c.bgr << " day " << c.day);
        std::vector<std::uint8_t> got(static_cast<std::size_t>(c.w) * c.h * 4), want(got.size());
        warm.paint(got, c.w * 4, c.w, c.h, c.bgr, c.day, c.glowX);
        skyCache cold;
        cold.paint(want, c.w * 4, c.w, c.h, c.bgr, c.day, c.glowX);
        EXPECT_EQ(got, want);
        EXPECT_EQ(got, rendered(c.w, c.h, c.bgr, c.day, c.glowX));
    }
    // A miss copies out only the area asked for.
    std::vector<std::uint8_t> dst(640 * 360 * 4, 0xAB);
    skyCache cache;
    cache.paint(dst, 640 * 4, 640, 360, true, 1, 0.86f, {10, 20, 30, 200});
    const auto sky = rendered(640, 360, true, 1, 0.86f);
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 640; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * 640 + x) * 4;
            const bool inside = x >= 10 && x < 30 && y >= 20 && y < 200;
            ASSERT_EQ(dst[i], inside ? sky[i] : 0xAB) << x << "," << y;
        }
}

TEST(Sky, PaintersPaintTheSky) {
    rgbaImage img(50, 30);
    rasterPainter p(viewOf(img), true, nullptr);
    p.sky(0, 0.9f);
    EXPECT_EQ(img.pix, rendered(50, 30, true, 0, 0.9f));

    recordingPainter inner;
    shadowedText shadowed(inner, 2);
    shadowed.sky(0.25f, 0.75f);
    ASSERT_EQ(inner.calls.size(), 1u);
    EXPECT_EQ(inner.calls[0].op, "sky");
    EXPECT_FLOAT_EQ(inner.calls[0].day, 0.25f);
    EXPECT_FLOAT_EQ(inner.calls[0].glowX, 0.75f);
}

TEST(Sky, Placement) {
    const skyPlacement day = placeSky(1920, 1080, 1, 960, 380, 312, 1);
    EXPECT_FLOAT_EQ(day.moonX, 268.8f);
    EXPECT_FLOAT_EQ(day.moonY, 0.17f * 1080 + 0.14f * 1080);
    EXPECT_FLOAT_EQ(day.moonR, 91.8f);
    // The sun mirrors the moon, high in the right margin.
    EXPECT_FLOAT_EQ(day.sunX, 1920 - 268.8f);
    EXPECT_FLOAT_EQ(day.sunR, 91.8f);
    EXPECT_FLOAT_EQ(day.sunY, 0.17f * 1080);
    EXPECT_FLOAT_EQ(day.cloudFloor, 248);
    const skyPlacement night = placeSky(1920, 1080, 1, 960, 380, 312, 0);
    EXPECT_FLOAT_EQ(night.moonY, 0.17f * 1080);
    EXPECT_FLOAT_EQ(night.sunY, 1080 + 0.85f * 91.8f);
    // A narrow margin limits the moon and the sun.
    const skyPlacement narrow = placeSky(1000, 1080, 2, 500, 400, 300, 0.5f);
    EXPECT_FLOAT_EQ(narrow.moonX, 50);
    EXPECT_FLOAT_EQ(narrow.moonR, 32);
    EXPECT_FLOAT_EQ(narrow.sunX, 950);
    EXPECT_FLOAT_EQ(narrow.sunR, 32);
    const float low = 1080 + 0.85f * 32;
    EXPECT_FLOAT_EQ(narrow.sunY, low + (0.17f * 1080 - low) * 0.5f);
}

TEST(Sky, GeneratorIsFixedByItsSeed) {
    pcgDxsm a(123456789, 24301), b(123456789, 24301), c(123456789, 49421), d(123456790, 24301);
    std::set<std::uint64_t> seen;
    bool differC = false, differD = false;
    for (int i = 0; i < 1000; ++i) {
        const std::uint64_t x = a.next();
        EXPECT_EQ(x, b.next());
        differC = differC || x != c.next();
        differD = differD || x != d.next();
        seen.insert(x);
    }
    EXPECT_TRUE(differC);
    EXPECT_TRUE(differD);
    EXPECT_EQ(seen.size(), 1000u);
    pcgDxsm e(1, 2);
    double sum = 0;
    for (int i = 0; i < 20000; ++i) {
        const float f = e.nextFloat();
        const double g = e.nextDouble();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        ASSERT_GE(g, 0.0);
        ASSERT_LT(g, 1.0);
        sum += f + g;
    }
    EXPECT_NEAR(sum / 40000, 0.5, 0.01);
}

breakState nightBreak(instant start = t0) {
    breakState b = newBreakState(start, 5min, Card{});
    b.daytime = false;
    return b;
}

TEST(Sky, StarsStayInPlaceAndTwinkle) {
    breakState b = nightBreak();
    recordingPainter first, later;
    drawStars(first, b.start, t0 + 10s, 1920, 1080, 1, 960, 432, 120, 0);
    drawStars(later, b.start, t0 + 47s, 1920, 1080, 1, 960, 432, 120, 0);
    ASSERT_EQ(first.calls.size(), later.calls.size());
    ASSERT_GT(first.calls.size(), 40u);
    bool twinkled = false;
    for (std::size_t i = 0; i < first.calls.size(); ++i) {
        const paintCall &a = first.calls[i], &c = later.calls[i];
        EXPECT_EQ(a.op, "disc");
        EXPECT_FLOAT_EQ(a.r.X, c.r.X);
        EXPECT_FLOAT_EQ(a.r.Y, c.r.Y);
        EXPECT_FLOAT_EQ(a.r.W, c.r.W);
        EXPECT_EQ(a.colour & 0xFFFFFF, 0xF1EEFFu);
        EXPECT_GE(a.colour >> 24, 4u);
        twinkled = twinkled || a.colour != c.colour;
        // In the upper 55 % and away from the ring.
        const float x = a.r.X + a.r.W / 2, y = a.r.Y + a.r.H / 2;
        EXPECT_LE(y, 0.55f * 1080);
        EXPECT_GE(std::hypot(x - 960, y - 432), 160);
        EXPECT_GE(a.r.W, 1.1f - 1e-5f);
        EXPECT_LE(a.r.W, 4.1f + 1e-5f);
    }
    EXPECT_TRUE(twinkled);

    // Another break has other stars.
    breakState other = nightBreak(t0 + 1s);
    recordingPainter elsewhere;
    drawStars(elsewhere, other.start, t0 + 10s, 1920, 1080, 1, 960, 432, 120, 0);
    EXPECT_NE(elsewhere.calls.front().r.X, first.calls.front().r.X);

    // No stars by day, nor when the night factor is below 0.02.
    for (float day : {1.0f, 0.9f}) {
        recordingPainter p;
        drawStars(p, b.start, t0 + 10s, 1920, 1080, 1, 960, 432, 120, day);
        EXPECT_TRUE(p.calls.empty()) << day;
    }
}

TEST(Sky, StarCountFollowsTheScreen) {
    breakState b = nightBreak();
    struct countCase {
        float w, h, s;
        std::size_t count;
    };
    // The ring is put far off screen so that every slot shows.
    for (const auto& c : {countCase{200, 150, 1, 30}, countCase{1920, 1080, 1, 79}, countCase{1920, 1080, 2, 30},
                          countCase{5120, 2880, 1, 140}}) {
        recordingPainter p;
        drawStars(p, b.start, t0 + 3s, c.w, c.h, c.s, -1e6f, -1e6f, 10, 0);
        EXPECT_EQ(p.calls.size(), c.count) << c.w << "x" << c.h;
    }
}

TEST(Sky, MoonSunAndHalo) {
    sprite* moon = loadSprite("assets/ciel/lune.png");
    sprite* sun = loadSprite("assets/ciel/soleil.png");
    ASSERT_NE(moon, nullptr);
    ASSERT_NE(sun, nullptr);
    breakState b = nightBreak();
    const skyPlacement night = placeSky(1920, 1080, 1, 960, 380, 312, 0);
    recordingPainter p;
    drawSkyElements(p, b.start, t0 + 5s, 1920, 1080, 1, 0, night);
    // The halo, one picture reaching 2.4 moon radii, then the moon, both untinted.
    EXPECT_TRUE(p.of("disc").empty());
    const auto images = p.of("image");
    ASSERT_GE(images.size(), 3u);
    EXPECT_EQ(images[0].pic, &moonHalo(static_cast<int>(std::lround(4.8f * night.moonR))));
    EXPECT_EQ(images[0].colour, 0xFFFFFFFFu);
    EXPECT_NEAR(images[0].r.W, 4.8f * night.moonR, 1e-3);
    EXPECT_NEAR(images[0].r.X + images[0].r.W / 2, night.moonX, 1e-3);
    EXPECT_EQ(images[1].pic, moon);
    EXPECT_EQ(images[1].colour, 0xFFFFFFFFu);
    EXPECT_NEAR(images[1].r.W, 2 * night.moonR, 1e-3);
    // At night the sun has set: neither it nor its cloud shows on the bottom edge.
    for (const auto& c : images) {
        EXPECT_NE(c.pic, sun);
        EXPECT_LT(c.r.Y, 0.5f * 1080) << "nothing of the sky stands on the bottom edge";
    }

    // By day: no moon, and the sun in front of every cloud.
    recordingPainter day;
    drawSkyElements(day, b.start, t0 + 5s, 1920, 1080, 1, 1, placeSky(1920, 1080, 1, 960, 380, 312, 1));
    ASSERT_EQ(day.of("image").size(), 4u);
    EXPECT_EQ(day.of("image").back().pic, sun);
    // At dusk the moon fades in sixteen steps.
    recordingPainter dusk;
    drawSkyElements(dusk, b.start, t0 + 5s, 1920, 1080, 1, 0.5625f, placeSky(1920, 1080, 1, 960, 380, 312, 0.5625f));
    ASSERT_EQ(dusk.of("image")[1].pic, moon);
    for (int i : {0, 1}) {  // halo and moon fade together
        EXPECT_EQ(dusk.of("image")[i].colour >> 24, 17u * 13);  // visibility 1 − smoothstep(0.25) = 0.84375
        EXPECT_EQ(dusk.of("image")[i].colour & 0xFFFFFF, 0xFFFFFFu);
    }

    // A tiny moon is not drawn.
    skyPlacement tiny = night;
    tiny.moonR = 12;
    recordingPainter none;
    drawSkyElements(none, b.start, t0 + 5s, 1920, 1080, 1, 0, tiny);
    for (const auto& c : none.calls) EXPECT_NE(c.pic, moon);
    EXPECT_EQ(none.calls.size(), p.calls.size() - 2);  // neither moon nor halo
}

// The halo's light falls smoothly from the moon's edge to nothing: along a radius
// no step is larger than the slope round it, so no ring shows.
TEST(Sky, HaloIsASmoothGradient) {
    sprite& halo = moonHalo(480);
    EXPECT_EQ(&halo, &moonHalo(480));  // rendered once per size
    ASSERT_EQ(halo.img.width, 480);
    const int c = 240;
    auto alpha = [&](int x) { return static_cast<int>(halo.img.row(c)[4 * x + 3]); };
    EXPECT_EQ(alpha(0), 0);                     // nothing at the reach
    EXPECT_GE(alpha(c - 100), 40);              // about a sixth of full light at the moon's edge (2.4 radii = 240)
    EXPECT_EQ(halo.img.row(c)[4 * c], 0xC9);    // pale blue
    EXPECT_EQ(halo.img.row(c)[4 * c + 2], 0xFF);
    int previous = 0;
    for (int x = 0; x <= c - 100; ++x) {
        const int a = alpha(x);
        EXPECT_GE(a, previous) << x;
        EXPECT_LE(a - previous, 1) << x;  // eight discs stacked jumped by 6 at each edge
        previous = a;
    }
}

TEST(Sky, CloudsDriftButKeepTheirShape) {
    sprite* cloud = loadSprite("assets/ciel/nuage.png");
    ASSERT_NE(cloud, nullptr);
    const float aspect = static_cast<float>(cloud->img.height) / static_cast<float>(cloud->img.width);
    breakState b = nightBreak();
    b.daytime = true;
    const skyPlacement at = placeSky(1920, 1080, 1, 960, 380, 312, 1);
    recordingPainter first, later;
    drawClouds(first, b.start, t0 + 10s, 1920, 1080, 1, 1, at);
    drawClouds(later, b.start, t0 + 20s, 1920, 1080, 1, 1, at);
    ASSERT_EQ(first.calls.size(), 3u);
    ASSERT_EQ(later.calls.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(first.calls[i].pic, cloud);
        EXPECT_FLOAT_EQ(first.calls[i].r.Y, later.calls[i].r.Y);
        EXPECT_FLOAT_EQ(first.calls[i].r.W, later.calls[i].r.W);
        EXPECT_NEAR(first.calls[i].r.H, first.calls[i].r.W * aspect, 1e-3);
        // White and nearly opaque by day.
        EXPECT_EQ(first.calls[i].colour, 0xDBFFFFFFu);
    }
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NE(first.calls[i].r.X, later.calls[i].r.X);
        EXPECT_LE(first.calls[i].r.Y + first.calls[i].r.H, at.cloudFloor + 1);
        EXPECT_LE(first.calls[i].r.Y, 0.04f * 1080);
    }
    // The sun's cloud sways in front of the sun.
    EXPECT_FLOAT_EQ(first.calls[2].r.W, std::round(2.3f * at.sunR));
    EXPECT_NEAR(first.calls[2].r.X + first.calls[2].r.W / 2, at.sunX, 1.1 * at.sunR + 1e-3);

    // The drifting clouds' draws, from a generator seeded the same way: y, width,
    // speed, start; the sun's cloud takes the next draw for its phase.
    auto expectedSunCloudX = [&](int skippedDraws, double t) {
        pcgDxsm rng(static_cast<std::uint64_t>(t0.nanos()), cloudSeed);
        for (int i = 0; i < skippedDraws; ++i) rng.next();
        const double phi = 2 * std::numbers::pi * rng.nextDouble();
        const float F = std::round(2.3f * at.sunR);
        return static_cast<float>(std::sin(phi + 0.035 * t) * 1.1 * at.sunR + at.sunX - 0.5 * F);
    };
    EXPECT_NEAR(first.calls[2].r.X, expectedSunCloudX(8, 10), 1e-2);
    {
        pcgDxsm rng(static_cast<std::uint64_t>(t0.nanos()), cloudSeed);
        EXPECT_FLOAT_EQ(first.calls[0].r.Y, (0.01f + 0.03f * rng.nextFloat()) * 1080);
    }

    // No room above the ring: no drifting cloud, each having spent only two draws.
    skyPlacement low = at;
    low.cloudFloor = 10;
    recordingPainter cramped;
    drawClouds(cramped, b.start, t0 + 10s, 1920, 1080, 1, 1, low);
    ASSERT_EQ(cramped.calls.size(), 1u);
    EXPECT_NEAR(cramped.calls[0].r.X, expectedSunCloudX(4, 10), 1e-2);

    // At night the clouds are greyish blue and half transparent.
    recordingPainter night;
    drawClouds(night, b.start, t0 + 10s, 1920, 1080, 1, 0, placeSky(1920, 1080, 1, 960, 380, 312, 0));
    ASSERT_FALSE(night.calls.empty());
    EXPECT_EQ(night.calls[0].colour, 0x565B6693u);
}

TEST(Sky, SunMarker) {
    recordingPainter p;
    drawSun(p, 100, 50, 2);
    ASSERT_EQ(p.calls.size(), 3u);
    const std::uint32_t colours[3] = {0x22E9B872, 0x55E9B872, 0xFFFFE4B5};
    const float radii[3] = {22, 13, 6.8f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.calls[static_cast<std::size_t>(i)].colour, colours[i]);
        EXPECT_FLOAT_EQ(p.calls[static_cast<std::size_t>(i)].r.W, 2 * radii[i]);
        EXPECT_FLOAT_EQ(p.calls[static_cast<std::size_t>(i)].r.X, 100 - radii[i]);
        EXPECT_FLOAT_EQ(p.calls[static_cast<std::size_t>(i)].r.Y, 50 - radii[i]);
    }
}

}  // namespace sky_test
}  // namespace kalmeo
