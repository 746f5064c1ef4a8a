/*
 * Tests the Win32 helpers that copy UTF-8 into fixed UTF-16 fields and convert both ways, and the
 * GDI+ icon builder. The Gdiplus fixture starts GDI+ once for its suite before any of its tests
 * run. iconPixels reads back an icon's colour bitmap so that alpha can be checked pixel by pixel.
 */
#include <gtest/gtest.h>

#include "render/gdiplus_painter_windows.hpp"
#include "render/icons.hpp"
#include "shell/win32_layer_windows.hpp"

namespace kalmeo {
namespace win32_layer_windows_test {

TEST(Win32Layer, CopyUTF16CutsToTheFieldAndTerminates) {
    wchar_t field[128];
    std::string tip = "Kalmeo · " + std::string(200, 'a');
    // A 128-unit field holds 127 characters plus the terminating zero, so the 209-unit text (9
    // units of prefix plus 200 letters) is cut to 127.
    win32::copyUTF16(field, 128, tip);
    EXPECT_EQ(wcslen(field), 127u);
    EXPECT_EQ(field[7], L'\u00B7');
    win32::copyUTF16(field, 128, "prochaine pause dans 12 min");
    EXPECT_STREQ(field, L"prochaine pause dans 12 min");
    // A character outside the basic plane is never split in half.
    wchar_t small[4];
    // With 4 units there is room for 3 characters, and the emoji needs a surrogate pair at units 2
    // and 3. Only one unit would fit, so the whole emoji is dropped and "ab" remains.
    win32::copyUTF16(small, 4, "ab🌍");
    EXPECT_STREQ(small, L"ab");
}

TEST(Win32Layer, WideAndNarrowRoundTrip) {
    EXPECT_EQ(win32::narrow(win32::wide("Réglages… Échap")), "Réglages… Échap");
}

class Gdiplus : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(startGdiplus().ok()); }
};

// Reads an icon's colour bitmap as 32-bit pixels.
std::vector<std::uint32_t> iconPixels(HICON icon, int n) {
    ICONINFO info{};
    GetIconInfo(icon, &info);
    std::vector<std::uint32_t> pix(static_cast<std::size_t>(n) * n);
    BITMAPINFO bi{};
    // The negative height asks for a top-down bitmap, so pix[y * n + x] is row y counted from the
    // top. With 32 bits and BI_RGB, alpha sits in the top byte.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), n, -n, 1, 32, BI_RGB};
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, info.hbmColor, 0, n, pix.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    // GetIconInfo returns bitmaps that the caller owns, so both are deleted here.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return pix;
}

TEST_F(Gdiplus, IconIsTransparentWhereNothingWasPainted) {
    HICON icon = makeIcon(32, [](painter& p, float n) { p.disc(0xFFE9B872, {n / 4, n / 4, n / 2, n / 2}); });
    ASSERT_NE(icon, nullptr);
    auto pix = iconPixels(icon, 32);
    EXPECT_EQ(pix[0] >> 24, 0u) << "corner";
    // Index 16 * 32 + 16 is row 16, column 16. That is the centre of the disc drawn in the
    // rectangle {8, 8, 16, 16}.
    EXPECT_EQ(pix[16 * 32 + 16] >> 24, 0xFFu) << "centre of the disc";
    DestroyIcon(icon);
}

TEST_F(Gdiplus, ApplicationIconsAreMade) {
    for (int n : {16, 32, 48}) {
        // Both drawing functions are tried at each of the three sizes.
        HICON a = makeIcon(n, drawAppIcon), t = makeIcon(n, drawIcon);
        EXPECT_NE(a, nullptr) << n;
        EXPECT_NE(t, nullptr) << n;
        DestroyIcon(a);
        DestroyIcon(t);
    }
}

}  // namespace win32_layer_windows_test
}  // namespace kalmeo
