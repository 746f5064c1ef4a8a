#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/assets.hpp"

namespace kalmeo {
namespace artwork_test {

// An embedded picture decoded with stb_image, as it is stored (channels as in
// the file, or forced to `want`).
struct decoded {
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pix{nullptr, stbi_image_free};

    int at(int x, int y, int c) const { return pix.get()[(static_cast<std::size_t>(y) * width + x) * channels + c]; }
    int alpha(int x, int y) const { return at(x, y, 3); }
};

decoded decode(std::string_view path, int want = 0) {
    decoded d;
    auto bytes = embedded(path);
    if (!bytes) {
        ADD_FAILURE() << path << " is not embedded";
        return d;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes->data());
    const int len = static_cast<int>(bytes->size());
    int fileChannels = 0;
    if (!stbi_info_from_memory(data, len, &d.width, &d.height, &fileChannels)) {
        ADD_FAILURE() << path << " does not decode";
        return d;
    }
    d.pix.reset(stbi_load_from_memory(data, len, &d.width, &d.height, &fileChannels, want));
    d.channels = want ? want : fileChannels;
    if (!d.pix) ADD_FAILURE() << path << " does not decode";
    return d;
}

bool fileHasAlpha(std::string_view path) {
    auto bytes = embedded(path);
    int w = 0, h = 0, c = 0;
    return bytes && stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                          static_cast<int>(bytes->size()), &w, &h, &c) &&
           c == 4;
}

constexpr std::string_view poseNames[] = {"boude", "chut",     "coeur",     "confiant", "cool",
                                          "ennui", "idee",     "joie",      "paix",     "pouce",
                                          "presente", "reflexion", "salut", "toi",     "victoire"};

std::string posePath(std::string_view name) { return "assets/poses/" + std::string(name) + ".png"; }

TEST(Artwork, EveryPoseIsATransparentFigureStandingOnItsBottomEdge) {
    int firstHeight = 0;
    for (auto name : poseNames) {
        SCOPED_TRACE(std::string(name));
        const std::string path = posePath(name);
        EXPECT_TRUE(fileHasAlpha(path));
        auto d = decode(path, 4);
        if (!d.pix) continue;
        // Drawn on a 330-pixel design canvas, 240 to 360 design pixels wide, at 2.5
        // pixels per design pixel: sharp for a 4K screen at scale 2.
        EXPECT_EQ(d.height, 825);
        EXPECT_GE(d.width, 240 * 2.5);
        EXPECT_LE(d.width, 360 * 2.5);
        // Nothing is cut off at the sides or the top, edges are smooth, and the
        // feet touch the bottom row.
        int rim = 0;
        for (int y = 0; y < d.height; ++y) rim = std::max({rim, d.alpha(0, y), d.alpha(d.width - 1, y)});
        for (int x = 0; x < d.width; ++x) rim = std::max(rim, d.alpha(x, 0));
        EXPECT_EQ(rim, 0) << "the drawing runs into the edge of its picture";
        int opaque = 0, partial = 0, feet = 0;
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x) {
                const int a = d.alpha(x, y);
                opaque += a == 255;
                partial += a > 0 && a < 255;
                if (y == d.height - 1 && a >= 128) ++feet;
            }
        EXPECT_GT(opaque, d.width * d.height / 5) << "the figure should fill a good part of its picture";
        EXPECT_GT(partial, 200) << "edges should be anti-aliased";
        EXPECT_GT(feet, 20) << "the figure should stand on the bottom edge";
        // One height for all poses, so that changing pose never resizes the figure.
        if (firstHeight == 0) firstHeight = d.height;
        EXPECT_EQ(d.height, firstHeight);
    }
}

TEST(Artwork, SkyPicturesFadeOutBeforeTheirEdges) {
    struct skyCase {
        std::string_view path;
        int minCentreAlpha;  // the sun and the moon are solid in the middle
    };
    for (const skyCase& c : {skyCase{"assets/ciel/soleil.png", 250}, skyCase{"assets/ciel/lune.png", 250},
                             skyCase{"assets/ciel/nuage.png", 200}}) {
        SCOPED_TRACE(std::string(c.path));
        EXPECT_TRUE(fileHasAlpha(c.path));
        auto d = decode(c.path, 4);
        if (!d.pix) continue;
        EXPECT_GE(d.width, 256);
        EXPECT_GE(d.height, 128);
        int borderMax = 0;
        for (int x = 0; x < d.width; ++x) borderMax = std::max({borderMax, d.alpha(x, 0), d.alpha(x, d.height - 1)});
        for (int y = 0; y < d.height; ++y) borderMax = std::max({borderMax, d.alpha(0, y), d.alpha(d.width - 1, y)});
        EXPECT_LE(borderMax, 8) << "a hard edge would show where the square ends";
        EXPECT_GE(d.alpha(d.width / 2, d.height / 2), c.minCentreAlpha);
    }
    // The sun and the moon fill a square: the program draws them into one.
    for (auto path : {"assets/ciel/soleil.png", "assets/ciel/lune.png"}) {
        auto d = decode(path, 4);
        EXPECT_EQ(d.width, d.height) << path;
    }
}

// Where the program cuts the frame: 200 and 190 pixels of the 1536 x 1024 design.
int cut(int size, double designCut, double designSize) {
    return static_cast<int>(std::lround(designCut / designSize * size));
}

TEST(Artwork, FrameStretchesWithoutSeamsAroundThePaper) {
    auto d = decode("assets/ciel/cadre.png", 4);
    ASSERT_TRUE(d.pix);
    ASSERT_EQ(d.width, 1152);
    ASSERT_EQ(d.height, 768);
    const int a = cut(d.width, 200, 1536), b = cut(d.height, 190, 1024);
    // Edge pieces are stretched along their edge: every row of the top and bottom
    // pieces, and every column of the side pieces, must be one colour.
    int worst = 0;
    for (int y : {0, 1}) {
        const int y0 = y == 0 ? 0 : d.height - b;
        for (int row = y0; row < y0 + b; ++row)
            for (int x = a; x < d.width - a; ++x)
                for (int ch = 0; ch < 4; ++ch) worst = std::max(worst, std::abs(d.at(x, row, ch) - d.at(a, row, ch)));
    }
    for (int x0 : {0, d.width - a})
        for (int col = x0; col < x0 + a; ++col)
            for (int y = b; y < d.height - b; ++y)
                for (int ch = 0; ch < 4; ++ch) worst = std::max(worst, std::abs(d.at(col, y, ch) - d.at(col, b, ch)));
    EXPECT_LE(worst, 1) << "an edge piece changes along its edge and would smear when stretched";
    // The middle is never drawn: it must not hold anything that would be lost.
    int middle = 0;
    for (int y = b; y < d.height - b; ++y)
        for (int x = a; x < d.width - a; ++x) middle = std::max(middle, d.alpha(x, y));
    EXPECT_EQ(middle, 0);
    // The paper starts 110 design pixels in at the sides, 118 at the top and 126 at
    // the bottom: the moulding must cover those edges, and the content (160 in)
    // must lie on bare paper.
    const double sx = d.width / 1536.0, sy = d.height / 1024.0;
    const int midX = d.width / 2, midY = d.height / 2;
    EXPECT_EQ(d.alpha(static_cast<int>(110 * sx), midY), 255);
    EXPECT_EQ(d.alpha(d.width - 1 - static_cast<int>(111 * sx), midY), 255);
    EXPECT_EQ(d.alpha(midX, static_cast<int>(118 * sy)), 255);
    EXPECT_EQ(d.alpha(midX, d.height - 1 - static_cast<int>(126 * sy)), 255);
    EXPECT_LT(d.alpha(static_cast<int>(182 * sx), midY), 64);
    EXPECT_LT(d.alpha(midX, static_cast<int>(180 * sy)), 64);
    // Outside the frame the corners are empty.
    EXPECT_EQ(d.alpha(0, 0), 0);
    EXPECT_EQ(d.alpha(d.width - 1, d.height - 1), 0);
}

double meanLuma(const decoded& d) {
    double sum = 0;
    for (int y = 0; y < d.height; y += 4)
        for (int x = 0; x < d.width; x += 4)
            sum += 0.2126 * d.at(x, y, 0) + 0.7152 * d.at(x, y, 1) + 0.0722 * d.at(x, y, 2);
    return sum / ((d.height + 3) / 4) / ((d.width + 3) / 4);
}

TEST(Artwork, DayAndNightBackdropsAreOneLandscape) {
    auto day = decode("assets/fond/jour.jpg");
    auto night = decode("assets/fond/nuit.jpg");
    ASSERT_TRUE(day.pix && night.pix);
    EXPECT_EQ(day.channels, 3);
    EXPECT_EQ(night.channels, 3);
    EXPECT_GE(day.width, 2560);
    // The program blends the two pixel for pixel: they must be the same size.
    EXPECT_EQ(day.width, night.width);
    EXPECT_EQ(day.height, night.height);
    EXPECT_NEAR(static_cast<double>(day.width) / day.height, 16.0 / 9.0, 0.05);
    const double dayLuma = meanLuma(day), nightLuma = meanLuma(night);
    EXPECT_GT(dayLuma, 1.6 * nightLuma);
    EXPECT_GT(nightLuma, 25.0) << "the night picture is shown almost undimmed: it must not be black";
}

TEST(Artwork, AllPicturesFitTheirBudget) {
    std::size_t total = 0;
    for (auto name : poseNames) total += embedded(posePath(name)).value_or("").size();
    for (auto path : {"assets/ciel/soleil.png", "assets/ciel/lune.png", "assets/ciel/nuage.png",
                      "assets/ciel/cadre.png", "assets/fond/jour.jpg", "assets/fond/nuit.jpg"})
        total += embedded(path).value_or("").size();
    EXPECT_GT(total, 0u);
    EXPECT_LT(total, 6u * 1024 * 1024);
}

}  // namespace artwork_test
}  // namespace kalmeo
