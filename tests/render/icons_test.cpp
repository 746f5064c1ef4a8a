/*
 * Checks the application and tray icons by decoding what the renderers write: the ICO container's
 * directory and its PNG entries, colours sampled at computed points on the ring, and the tray
 * icon's contrast over a range of taskbar colours. Helpers read little-endian ICO fields, sample a
 * pixel by truncating coordinates, and composite an icon pixel over a flat colour before contrast
 * is measured.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "render/contrast.hpp"
#include "render/ico.hpp"
#include "render/icons.hpp"
#include "render/picture_codec.hpp"
#include "render/png.hpp"

namespace kalmeo {
namespace icons_test {

// Little-endian, as ICO fields are stored; le32 joins two 16-bit halves.
unsigned le16(const std::string& s, std::size_t at) {
    return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8;
}
std::uint32_t le32(const std::string& s, std::size_t at) { return le16(s, at) | le16(s, at + 2) << 16; }

struct rgba {
    int r, g, b, a;
};

rgba pixelAt(const rgbaImage& img, double x, double y) {
    // Coordinates are truncated, so a point at 66.56 samples pixel 66; no bounds check is made
    // here.
    const std::uint8_t* p = img.row(static_cast<int>(y)) + 4 * static_cast<int>(x);
    return {p[0], p[1], p[2], p[3]};
}

// The point at a clock angle (degrees clockwise from 3 o'clock) on a circle.
rgba onCircle(const rgbaImage& img, double cx, double cy, double r, double degrees) {
    double a = degrees * std::numbers::pi / 180;
    return pixelAt(img, cx + r * std::cos(a), cy + r * std::sin(a));
}

// Colour channels may differ by the tolerance to allow for antialiased edges, but alpha must match
// exactly; the constant is split as alpha, red, green, blue from the top byte down.
void expectColour(rgba got, std::uint32_t argb, int tolerance = 2) {
    EXPECT_NEAR(got.r, static_cast<int>((argb >> 16) & 0xFF), tolerance);
    EXPECT_NEAR(got.g, static_cast<int>((argb >> 8) & 0xFF), tolerance);
    EXPECT_NEAR(got.b, static_cast<int>(argb & 0xFF), tolerance);
    EXPECT_EQ(got.a, static_cast<int>(argb >> 24));
}

TEST(AppIconFile, SixPngEntriesBackToBack) {
    const std::string ico = appIconICO();
    // A 6-byte header and six 16-byte entries make 6 + 96 = 102 bytes, where the chain of image
    // offsets must begin.
    ASSERT_GE(ico.size(), 102u);
    EXPECT_EQ(le16(ico, 0), 0u);
    EXPECT_EQ(le16(ico, 2), 1u);
    ASSERT_EQ(le16(ico, 4), 6u);
    std::uint32_t expectedOffset = 102;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const std::size_t e = 6 + 16 * static_cast<std::size_t>(i);
        const int size = appIconSizes[i];
        // Width and height get one byte each, so a size is stored modulo 256 and 256 becomes 0;
        // then colour count and reserved byte are 0, planes 1 and 32 bits per pixel.
        EXPECT_EQ(static_cast<unsigned char>(ico[e]), size % 256);
        EXPECT_EQ(static_cast<unsigned char>(ico[e + 1]), size % 256);
        EXPECT_EQ(ico[e + 2], 0);
        EXPECT_EQ(ico[e + 3], 0);
        EXPECT_EQ(le16(ico, e + 4), 1u);
        EXPECT_EQ(le16(ico, e + 6), 32u);
        const std::uint32_t length = le32(ico, e + 8), offset = le32(ico, e + 12);
        EXPECT_EQ(offset, expectedOffset);
        ASSERT_LE(static_cast<std::size_t>(offset) + length, ico.size());
        auto img = decodePicture(std::string_view(ico).substr(offset, length));
        ASSERT_TRUE(img);
        EXPECT_EQ(img->width, size);
        EXPECT_EQ(img->height, size);
        // Each image must start where the previous one ended and the last must end at the file's
        // end, leaving no gaps or overlaps.
        expectedOffset = offset + length;
    }
    EXPECT_EQ(expectedOffset, ico.size());
    // The 256-pixel entry is written as 0 by 0.
    EXPECT_EQ(ico[6 + 16 * 5], 0);
    EXPECT_EQ(ico[6 + 16 * 5 + 1], 0);
}

TEST(Icons, AppIconIsAMintArcOnADarkRingOverANearBlackDisc) {
    auto img = decodePicture(renderPNG(256, drawAppIcon));
    ASSERT_TRUE(img);
    // At 256 px the ring's centre line has radius (256 − 122.88) / 2 = 66.56 around the centre
    // 128.
    const double c = 128, ring = (256 - 2 * 0.24 * 256) / 2;
    expectColour(pixelAt(*img, 2, 2), 0x00000000, 0);     // outside the disc
    expectColour(pixelAt(*img, c, c), 0xFF0E1013);        // the background disc
    expectColour(pixelAt(*img, c, 8), 0xFF0E1013);        // the disc near its top edge
    for (double deg : {-80.0, 0.0, 90.0, 170.0}) expectColour(onCircle(*img, c, c, ring, deg), 0xFF9CC9B4);
    for (double deg : {-150.0, -135.0, -120.0}) expectColour(onCircle(*img, c, c, ring, deg), 0xFF2A3038);
}

TEST(Icons, TrayIconIsAMintArcOverAnOutlinedRing) {
    auto img = decodePicture(renderPNG(48, drawIcon));
    ASSERT_TRUE(img);
    // At 48 px: stroke 6.72, outline 2.88, margin 3.36 + 2.88 + 1.44 = 7.68, so the ring's centre
    // line has radius (48 − 15.36) / 2 = 16.32 around 24.
    const double n = 48, stroke = 0.14 * n, outline = 0.06 * n, m = stroke / 2 + outline + 0.03 * n;
    const double ring = (n - 2 * m) / 2, c = n / 2;
    expectColour(pixelAt(*img, 0, 0), 0x00000000, 0);
    expectColour(pixelAt(*img, c, c), 0x00000000, 0);  // no background
    expectColour(onCircle(*img, c, c, ring, 0), colourIconArc);
    expectColour(onCircle(*img, c, c, ring, 90), colourIconArc);
    expectColour(onCircle(*img, c, c, ring, -135), colourIconTrack);
    // The outline on both sides of the ring.
    for (double r : {ring - stroke / 2 - outline / 2, ring + stroke / 2 + outline / 2})
        for (double deg : {0.0, -135.0}) expectColour(onCircle(*img, c, c, r, deg), colourIconOutline, 40);
}

// The icon laid over a taskbar colour, pixel by pixel.
srgb over(rgba px, std::uint32_t taskbar) {
    const srgb bar = rgbOf(taskbar);
    // The pixel's alpha, scaled to 0–1, weights the mix between the icon colour and the bar,
    // giving the colour seen once the icon is drawn over it.
    const float a = static_cast<float>(px.a) / 255;
    return mix({static_cast<float>(px.r) / 255, static_cast<float>(px.g) / 255, static_cast<float>(px.b) / 255}, bar,
               a);
}

TEST(Icons, TrayIconStandsOutOnLightAndDarkTaskbars) {
    // Windows' dark and light taskbars, and the extremes.
    const std::uint32_t taskbars[] = {0xFF000000, 0xFF101010, 0xFF202020, 0xFFEEEEEE, 0xFFF3F3F3, 0xFFFFFFFF};
    // For each size and bar, every 5° direction is scanned outward from the centre in
    // quarter-pixel steps; the best contrast along a direction must reach 3:1, and the weakest
    // direction decides.
    for (int n : {16, 20, 24, 32}) {
        auto img = decodePicture(renderPNG(n, drawIcon));
        ASSERT_TRUE(img);
        const double c = n / 2.0;
        for (std::uint32_t bar : taskbars) {
            // All round the ring, the most contrasted pixel across it reaches 3:1: the
            // arc and the track both show, whatever the taskbar.
            float weakest = 100;
            for (int deg = 0; deg < 360; deg += 5) {
                float best = 1;
                for (double r = 0.5; r < c; r += 0.25) {
                    const double a = deg * std::numbers::pi / 180;
                    const double x = c + r * std::cos(a), y = c + r * std::sin(a);
                    if (x < 0 || y < 0 || x >= n || y >= n) continue;
                    best = std::max(best, contrastRatio(over(pixelAt(*img, x, y), bar), rgbOf(bar)));
                }
                weakest = std::min(weakest, best);
            }
            EXPECT_GE(weakest, 3.0f) << n << " px sur " << std::hex << bar;
        }
    }
}

}  // namespace icons_test
}  // namespace kalmeo
