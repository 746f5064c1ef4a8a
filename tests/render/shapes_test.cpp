#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "render/canvas.hpp"

namespace kalmeo {
namespace shapes_test {

using test::canvas;
constexpr double pi = std::numbers::pi;

TEST(RasterShapes, OpaqueDiscCoversItsArea) {
    canvas c(200, 200);
    c.p.disc(0xFF3366CC, {20.3f, 30.7f, 150, 150});
    EXPECT_NEAR(c.coverage(), pi * 75 * 75, pi * 75 * 75 * 0.003);
    // Centre fully painted in the colour; far corner untouched.
    const auto* centre = c.at(95, 105);
    EXPECT_EQ(centre[0], 0x33);
    EXPECT_EQ(centre[1], 0x66);
    EXPECT_EQ(centre[2], 0xCC);
    EXPECT_EQ(centre[3], 0xFF);
    EXPECT_EQ(c.alpha(195, 5), 0u);
}

TEST(RasterShapes, ColourIsPremultipliedAndSwappedForBlueGreenRed) {
    rgbaImage img(20, 20);
    rasterPainter p(viewOf(img), true, nullptr);
    p.rect(0x80FF4000, {0, 0, 20, 20});
    const auto* px = img.row(10) + 40;
    // Blue, green, red, alpha with each colour byte scaled by 128 / 255.
    EXPECT_EQ(px[0], 0x00);
    EXPECT_EQ(px[1], 0x40 * 0x80 / 255);
    EXPECT_EQ(px[2], 0xFF * 0x80 / 255);
    EXPECT_EQ(px[3], 0x80);
}

TEST(RasterShapes, SourceOverCompositesOntoWhatIsThere) {
    canvas c(10, 10);
    c.p.rect(0xFF0000FF, {0, 0, 10, 10});
    c.p.rect(0x80FF0000, {0, 0, 10, 10});
    const auto* px = c.at(5, 5);
    EXPECT_NEAR(px[0], 128, 1);
    EXPECT_EQ(px[1], 0);
    EXPECT_NEAR(px[2], 127, 1);
    EXPECT_EQ(px[3], 255);
}

// Where a shape's outlines overlap (a line's body and its rounded ends, an arc and
// its caps) a translucent colour must not build up.
TEST(RasterShapes, TranslucentStrokesHaveNoDarkerSeams) {
    struct shapeCase {
        const char* name;
        std::function<void(painter&)> draw;
    };
    const shapeCase cases[] = {
        {"horizontal line", [](painter& p) { p.line(0x80FF0000, 20, 40, 60, 160, 60); }},
        {"diagonal line", [](painter& p) { p.line(0x80FF0000, 20, 40.5f, 30.2f, 150.7f, 95.1f); }},
        {"vertical line", [](painter& p) { p.line(0x80FF0000, 13, 100, 20, 100, 100); }},
        {"arc", [](painter& p) { p.arc(0x80FF0000, 18, {50, 10, 100, 100}, -90, 270); }},
    };
    for (const auto& sc : cases) {
        SCOPED_TRACE(sc.name);
        canvas c(200, 120);
        sc.draw(c.p);
        EXPECT_EQ(c.maxAlpha(), 0x80u);
    }
    // Along the axis of a line, from one end's centre through the body to the other.
    canvas c(200, 120);
    c.p.line(0x80FF0000, 20, 40, 60, 160, 60);
    for (int x = 32; x < 168; ++x) EXPECT_EQ(c.alpha(x, 60), 0x80u) << "x = " << x;
}

TEST(RasterShapes, RingHoleCutsOutWhatItCovers) {
    canvas c(200, 200);
    c.p.rect(0xFF0000FF, {0, 0, 200, 200});
    c.p.ellipse(0xFFFF0000, 20, {40, 40, 120, 120});
    // Inside the hole the blue background is untouched; on the ring it is red.
    const auto* inside = c.at(100, 100);
    EXPECT_EQ(inside[0], 0);
    EXPECT_EQ(inside[2], 0xFF);
    const auto* ring = c.at(100, 40);
    EXPECT_EQ(ring[0], 0xFF);
    EXPECT_EQ(ring[2], 0);

    canvas bare(200, 200);
    bare.p.ellipse(0xFFFF0000, 20, {40, 40, 120, 120});
    EXPECT_NEAR(bare.coverage(), pi * (70 * 70 - 50 * 50), pi * 2400 * 0.005);
    EXPECT_EQ(bare.alpha(100, 100), 0u);
}

TEST(RasterShapes, FillSubtractsHolesWhateverTheirPointOrder) {
    const polygon outer{{10, 10}, {50, 10}, {50, 50}, {10, 50}};
    const polygon holeClockwise{{20, 20}, {40, 20}, {40, 40}, {20, 40}};
    const polygon holeCounter{{20, 20}, {20, 40}, {40, 40}, {40, 20}};
    for (const auto& hole : {holeClockwise, holeCounter}) {
        canvas c(60, 60);
        c.p.fill(0xFF00FF00, {outer}, {hole});
        EXPECT_NEAR(c.coverage(), 40 * 40 - 20 * 20, 0.01);
        EXPECT_EQ(c.alpha(30, 30), 0u);
        EXPECT_EQ(c.alpha(15, 30), 255u);
    }
}

TEST(RasterShapes, ShapesPartlyOutsideTheImageAreClipped) {
    struct clipCase {
        const char* name;
        std::function<void(painter&)> draw;
        double expected;  // covered pixels
    };
    const clipCase cases[] = {
        {"rect over the top-left corner", [](painter& p) { p.rect(0xFF000000, {-10, -10, 15, 15}); }, 25},
        {"rect over the bottom-right corner", [](painter& p) { p.rect(0xFF000000, {95, 95, 20, 20}); }, 25},
        {"rect far wider than the image", [](painter& p) { p.rect(0xFF000000, {-5000, 10, 10000, 3}); }, 300},
        {"disc centred on a corner", [](painter& p) { p.disc(0xFF000000, {-40, -40, 80, 80}); }, pi * 1600 / 4},
        {"disc centred on the left edge", [](painter& p) { p.disc(0xFF000000, {-30, 20, 60, 60}); }, pi * 900 / 2},
        {"disc wholly outside", [](painter& p) { p.disc(0xFF000000, {-100, -100, 50, 50}); }, 0},
        {"disc enclosing the image", [](painter& p) { p.disc(0xFF000000, {-1000, -1000, 2100, 2100}); }, 10000},
        {"line crossing the image", [](painter& p) { p.line(0xFF000000, 10, -50, 50, 150, 50); }, 1000},
        {"line ten million pixels long", [](painter& p) { p.line(0xFF000000, 10, -1e7f, 50, 1e7f, 50); }, 1000},
    };
    for (const auto& cc : cases) {
        SCOPED_TRACE(cc.name);
        canvas c(100, 100);
        cc.draw(c.p);
        EXPECT_NEAR(c.coverage(), cc.expected, std::max(0.5, cc.expected * 0.008));
    }
}

TEST(RasterShapes, PolygonsOfFewerThanThreePointsDrawNothing) {
    canvas c(50, 50);
    c.p.fill(0xFF000000, {polygon{}, polygon{{5, 5}}, polygon{{5, 5}, {40, 40}}}, {});
    EXPECT_TRUE(c.blank());
    // A valid outline next to a short one still draws.
    c.p.fill(0xFF000000, {polygon{{5, 5}, {40, 40}}, polygon{{10, 10}, {20, 10}, {20, 20}, {10, 20}}}, {});
    EXPECT_NEAR(c.coverage(), 100, 0.01);
}

TEST(RasterShapes, ArcOf270FromTwelveOClockCoversThreeQuartersClockwise) {
    canvas c(200, 200);
    const float cx = 100, cy = 100, r = 60;
    c.p.arc(0xFF000000, 20, {cx - r, cy - r, 2 * r, 2 * r}, -90, 270);
    auto alphaAt = [&](double degrees, double radius) {
        double a = degrees * pi / 180;
        return c.alpha(static_cast<int>(std::floor(cx + radius * std::cos(a))),
                       static_cast<int>(std::floor(cy + radius * std::sin(a))));
    };
    // Clockwise on screen from 12 o'clock: 3, 6 and 9 o'clock are covered.
    for (double deg : {-60.0, -45.0, 0.0, 45.0, 90.0, 135.0, 170.0}) EXPECT_EQ(alphaAt(deg, r), 255u) << deg;
    // The quarter from 9 to 12 o'clock stays empty...
    for (double deg : {-150.0, -135.0, -120.0}) EXPECT_EQ(alphaAt(deg, r), 0u) << deg;
    // ...except for the rounded ends reaching into it.
    EXPECT_EQ(c.alpha(93, 40), 255u);   // left of 12 o'clock, within the cap
    EXPECT_EQ(c.alpha(40, 93), 255u);   // above 9 o'clock, within the cap
    EXPECT_EQ(c.alpha(40, 85), 0u);     // beyond the cap
    const double expected = 0.75 * pi * (70 * 70 - 50 * 50) + pi * 10 * 10;
    EXPECT_NEAR(c.coverage(), expected, expected * 0.01);
}

TEST(RasterShapes, LineWithEqualEndsIsADiscOfTheStrokeDiameter) {
    canvas dot(60, 60), disc(60, 60);
    dot.p.line(0xC0204080, 20, 30.25f, 29.5f, 30.25f, 29.5f);
    disc.p.disc(0xC0204080, {20.25f, 19.5f, 20, 20});
    EXPECT_FALSE(dot.blank());
    EXPECT_EQ(dot.img.pix, disc.img.pix);
}

TEST(RasterShapes, ArcPointsFollowTheSegmentRule) {
    // Small radius: at least 24 segments a turn, never fewer than 8.
    EXPECT_EQ(arcPts(0, 0, 10, 0, 360).size(), 25u);
    EXPECT_EQ(arcPts(0, 0, 10, 0, 90).size(), 9u);
    EXPECT_EQ(arcPts(0, 0, 10, 0, 30).size(), 9u);
    // Large radius: 1.2 segments per pixel of radius a turn.
    EXPECT_EQ(arcPts(0, 0, 500, 0, 360).size(), 601u);
    const auto full = arcPts(5, 7, 100, -90, 360);
    EXPECT_NEAR(full.front().x, 5, 1e-4);
    EXPECT_NEAR(full.front().y, -93, 1e-4);
    EXPECT_NEAR(full.back().x, full.front().x, 1e-3);
    EXPECT_NEAR(full.back().y, full.front().y, 1e-3);
    // A quarter turn clockwise from 12 o'clock ends at 3 o'clock.
    const auto quarter = arcPts(0, 0, 10, -90, 90);
    EXPECT_NEAR(quarter.back().x, 10, 1e-4);
    EXPECT_NEAR(quarter.back().y, 0, 1e-4);
}

}  // namespace shapes_test
}  // namespace kalmeo
