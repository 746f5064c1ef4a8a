#pragma once
// The painted sky behind a break: a vertical night-to-day gradient warmed by two
// elliptical glows under the sun, dithered to 8 bits, rendered once per window
// and break into a cache and copied out on every frame.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "render/image.hpp"

namespace kalmeo {

struct rgbF {
    float r = 0;
    float g = 0;
    float b = 0;
};

// 0xRRGGBB as three channels in [0, 1].
rgbF hexRGB(int v);

// One elliptical light over the horizon.
struct glow {
    float cx = 0;
    float cy = 0;
    float rx = 0;
    float ry = 0;
    float strength = 0;
    float r = 0;
    float g = 0;
    float b = 0;
    const float* falloff = nullptr;  // 1025 entries, indexed by v × 1024 for v in [0, 1)
};

// The gradient colour at vertical place v (0 top, 1 bottom) for day factor day.
rgbF skyBase(float v, float day);
std::array<glow, 2> skyGlows(float width, float height, float day, float glowX);

// Rows firstRow ≤ y < endRow of a w × h sky with packed rows (stride 4 × w).
void renderSkyRows(std::uint8_t* pix, int w, int h, int firstRow, int endRow, bool bgr, float day, float glowX);
// All rows, in bands on worker threads when the sky is large; returns when every
// band is done.
void renderSky(std::uint8_t* pix, int w, int h, bool bgr, float day, float glowX);

// Day factors are kept apart in this many steps.
inline constexpr int skyKeySteps = 400;

// One painter's sky pixels, rendered again only when the size, channel order,
// quantised day factor or glow place change.
struct skyCache {
    std::vector<std::uint8_t> pix;  // w × h × 4, rows packed
    int w = 0;
    int h = 0;
    int key = 0;
    bool bgr = false;
    float glowX = 0;

    // Fills dst (rows of stride bytes) with the sky, within area only; nothing for
    // an empty size.
    void paint(std::span<std::uint8_t> dst, int stride, int width, int height, bool bgrOrder, float day,
               float glowPlace, pixelBox area = allPixels);
};

// The quantised day factor of the cache: round(clamp(day, 0, 1) × 400).
int skyKey(float day);

}  // namespace kalmeo
