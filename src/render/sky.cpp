#include "render/sky.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "render/pixel_copy.hpp"
#include "render/row_bands.hpp"
#include "render/sky_glow.hpp"

namespace kalmeo {

namespace {

struct skyStop {
    float place;
    rgbF night;
    rgbF day;
};

struct skyTables {
    std::array<skyStop, 3> stops;
    rgbF glow1, glow2;
    std::array<float, 1025> falloff2, falloff3;  // x² and x³ of x = 1 − √(i / 1024)
    float dither[4][4];
};

skyTables buildTables() {
    skyTables t;
    t.stops = {{{0.0f, hexRGB(0x0A0C1A), hexRGB(0x16407A)},
                {0.55f, hexRGB(0x10112A), hexRGB(0x2763A3)},
                {1.0f, hexRGB(0x1A1430), hexRGB(0x5E95C4)}}};
    t.glow1 = hexRGB(0xF08636);
    t.glow2 = hexRGB(0xFFC46E);
    for (int i = 0; i <= 1024; ++i) {
        const float x = static_cast<float>(1.0 - std::sqrt(i / 1024.0));
        t.falloff2[i] = x * x;
        t.falloff3[i] = x * x * x;
    }
    static constexpr int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) t.dither[y][x] = (static_cast<float>(bayer[y][x]) + 0.5f) / 16.0f;
    return t;
}

const skyTables tables = buildTables();

rgbF mix(rgbF a, rgbF b, float f) { return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f}; }

// Repeats the first `filled` bytes of the row over the whole row by doubling copies.
void repeatAlong(std::uint8_t* row, std::size_t filled, std::size_t rowBytes) {
    while (filled < rowBytes) {
        const std::size_t n = std::min(filled, rowBytes - filled);
        std::memcpy(row + filled, row, n);
        filled += n;
    }
}


void fillPattern(std::uint8_t* row, int from, int to, const std::uint32_t* pattern) {
    int x = from;
    for (; x < to && (x & 3); ++x) std::memcpy(row + 4 * x, &pattern[x & 3], 4);
    for (; x + 4 <= to; x += 4) std::memcpy(row + 4 * x, pattern, 16);
    for (; x < to; ++x) std::memcpy(row + 4 * x, &pattern[x & 3], 4);
}

}  // namespace

rgbF hexRGB(int v) {
    return {static_cast<float>((v >> 16) & 0xFF) / 255.0f, static_cast<float>((v >> 8) & 0xFF) / 255.0f,
            static_cast<float>(v & 0xFF) / 255.0f};
}

rgbF skyBase(float v, float day) {
    const auto& s = tables.stops;
    const rgbF top = mix(s[0].night, s[0].day, day), middle = mix(s[1].night, s[1].day, day),
               bottom = mix(s[2].night, s[2].day, day);
    if (v < 0.55f) return mix(top, middle, v / 0.55f);
    return mix(middle, bottom, (v - 0.55f) / 0.45f);
}

std::array<glow, 2> skyGlows(float width, float height, float day, float glowX) {
    const float x = glowX * width, d = day;
    const rgbF a = tables.glow1, b = tables.glow2;
    return {{{x, (1.1f - 0.1f * d) * height, (0.7f + 0.12f * d) * width, (0.48f + 0.24f * d) * height,
              0.22f + 0.1f * d, a.r, a.g, a.b, tables.falloff2.data()},
             {x, (1.05f - 0.07f * d) * height, (0.26f + 0.08f * d) * width, (0.14f + 0.12f * d) * height,
              0.06f + 0.24f * d, b.r, b.g, b.b, tables.falloff3.data()}}};
}

namespace {

// The rows of one sky, with what all its rows share.
class skyRows {
public:
    skyRows(int w, int h, bool bgr, float day, float glowX)
        : w_(w), h_(h), bgr_(bgr), day_(day),
          glows_(skyGlows(static_cast<float>(w), static_cast<float>(h), day, glowX)), lit_(glows_) {}

    void paint(std::uint8_t* pix, int firstRow, int endRow) const;

private:
    int w_, h_;
    bool bgr_;
    float day_;
    std::array<glow, 2> glows_;
    skyGlowPainter lit_;
};

void skyRows::paint(std::uint8_t* pix, int firstRow, int endRow) const {
    const int w = w_, h = h_;
    const bool bgr = bgr_;
    const float day = day_;
    const auto& glows = glows_;
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    const float fh = static_cast<float>(h);

    for (int y = std::max(0, firstRow); y < std::min(endRow, h); ++y) {
        std::uint8_t* row = pix + static_cast<std::size_t>(y) * rowBytes;
        const float* dither = tables.dither[y & 3];
        const float fy = static_cast<float>(y) + 0.5f;
        const rgbF base = skyBase(fy / fh, day);
        float dy2[2];
        bool touched = false;
        for (int i = 0; i < 2; ++i) {
            const float t = (fy - glows[i].cy) / glows[i].ry;
            dy2[i] = t * t;
            touched = touched || dy2[i] < 1;
        }

        // The base colour with its four dither columns; a row no glow reaches is
        // that pattern repeated along the row.
        std::uint32_t pattern[4];
        for (int x = 0; x < 4; ++x) pattern[x] = skyPixel(base, dither[x], bgr);
        if (!touched) {
            const int lead = std::min(w, 4);
            std::memcpy(row, pattern, static_cast<std::size_t>(lead) * 4);
            repeatAlong(row, static_cast<std::size_t>(lead) * 4, rowBytes);
            continue;
        }

        // Columns a glow may reach on this row, one pixel wider on each side than
        // the ellipse so that the exact test of each pixel decides.
        int xa = w, xb = 0;
        for (int i = 0; i < 2; ++i) {
            if (dy2[i] >= 1) continue;
            const float half = glows[i].rx * std::sqrt(1.0f - dy2[i]);
            xa = std::min(xa, std::max(0, static_cast<int>(std::floor(glows[i].cx - half)) - 1));
            xb = std::max(xb, std::min(w, static_cast<int>(std::ceil(glows[i].cx + half)) + 1));
        }
        xa = std::min(xa, w) & ~3;  // glows wholly beside the image reach no column; blocks of four
        xb = std::max(xb, xa);
        // Outside the glows' columns the row is the base pattern.
        fillPattern(row, 0, xa, pattern);
        fillPattern(row, xb, w, pattern);
        lit_.paint(row, xa, xb, base, dither, dy2, bgr);
    }
}

}  // namespace

void renderSkyRows(std::uint8_t* pix, int w, int h, int firstRow, int endRow, bool bgr, float day, float glowX) {
    if (w < 1 || h < 1) return;
    skyRows(w, h, bgr, day, glowX).paint(pix, firstRow, endRow);
}

namespace {

// Up to this size one thread paints a sky: starting workers and sharing the
// processor with them cost more than they save. Larger skies go in bands, so that
// the first frame of a break comes sooner.
constexpr long long oneThreadPixels = 2560LL * 1440;

void inBands(int w, int h, const std::function<void(int first, int last)>& work) {
    if (static_cast<long long>(w) * h <= oneThreadPixels)
        work(0, h);
    else
        forEachBand(h, work);
}

}  // namespace

void renderSky(std::uint8_t* pix, int w, int h, bool bgr, float day, float glowX) {
    if (w < 1 || h < 1) return;
    const skyRows rows(w, h, bgr, day, glowX);
    inBands(w, h, [&](int first, int last) { rows.paint(pix, first, last); });
}

int skyKey(float day) { return static_cast<int>(std::lround(std::clamp(day, 0.0f, 1.0f) * skyKeySteps)); }

void skyCache::paint(std::span<std::uint8_t> dst, int stride, int width, int height, bool bgrOrder, float day,
                     float glowPlace, pixelBox area) {
    if (width < 1 || height < 1) return;
    const int k = skyKey(day);
    const std::size_t size = static_cast<std::size_t>(width) * height * 4;
    const bool hit = pix.size() == size && w == width && h == height && bgr == bgrOrder && key == k &&
                     glowX == glowPlace;
    if (!hit) {
        if (pix.size() != size) pix = std::vector<std::uint8_t>(size);
        w = width;
        h = height;
        bgr = bgrOrder;
        key = k;
        glowX = glowPlace;
        // Each band copies its rows out while they are fresh in the processor's cache.
        const skyRows rows(w, h, bgr, static_cast<float>(k) / skyKeySteps, glowX);
        inBands(w, h, [&](int first, int last) {
            for (int y = first; y < last; y += 16) {
                const int end = std::min(last, y + 16);
                rows.paint(pix.data(), y, end);
                copyPixels(pix, w, h, dst, stride, intersect(area, {0, y, w, end}));
            }
        });
        return;
    }
    copyPixels(pix, w, h, dst, stride, area);
}

}  // namespace kalmeo
