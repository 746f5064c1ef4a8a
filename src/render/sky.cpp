#include "render/sky.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/row_bands.hpp"
#include "render/pixel_copy.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

inline std::uint8_t toByte(float c, float dither) {
    const float v = c * 255.0f + dither;
    if (v >= 255.0f) return 255;
    if (v <= 0.0f) return 0;
    return static_cast<std::uint8_t>(v);
}

inline std::uint32_t packPixel(rgbF c, float dither, bool bgr) {
    const std::uint32_t r = toByte(c.r, dither), g = toByte(c.g, dither), b = toByte(c.b, dither);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(bgr ? b : r), static_cast<std::uint8_t>(g),
                                   static_cast<std::uint8_t>(bgr ? r : b), 255};
    std::uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

// Repeats the first `filled` bytes of the row over the whole row by doubling copies.
void repeatAlong(std::uint8_t* row, std::size_t filled, std::size_t rowBytes) {
    while (filled < rowBytes) {
        const std::size_t n = std::min(filled, rowBytes - filled);
        std::memcpy(row + filled, row, n);
        filled += n;
    }
}


#if defined(__SSE2__)
// The glow loop on blocks of four pixels [x, end), end a multiple of 4; the same
// float operations in the same order as one pixel at a time, so the bytes agree.
// A pixel outside a glow looks up the table's last entry, 0, which leaves it as it is.
int glowBlocks(std::uint8_t* row, int x, int end, rgbF base, const float* dither, const std::array<glow, 2>& glows,
               const float* invRx2, const float* dy2, bool bgr) {
    const __m128 one = _mm_set1_ps(1.0f), scale = _mm_set1_ps(1024.0f), lanes = _mm_setr_ps(0.5f, 1.5f, 2.5f, 3.5f);
    const __m128 d = _mm_loadu_ps(dither), full = _mm_set1_ps(255.0f), zero = _mm_setzero_ps();
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    alignas(16) std::int32_t idx[4];
    for (; x < end; x += 4) {
        __m128 r = _mm_set1_ps(base.r), g = _mm_set1_ps(base.g), b = _mm_set1_ps(base.b);
        const __m128 fx = _mm_add_ps(_mm_set1_ps(static_cast<float>(x)), lanes);
        for (int i = 0; i < 2; ++i) {
            const glow& gl = glows[i];
            const __m128 dx = _mm_sub_ps(fx, _mm_set1_ps(gl.cx));
            const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(dx, dx), _mm_set1_ps(invRx2[i])), _mm_set1_ps(dy2[i]));
            if (_mm_movemask_ps(_mm_cmplt_ps(v, one)) == 0) continue;
            _mm_store_si128(reinterpret_cast<__m128i*>(idx), _mm_cvttps_epi32(_mm_mul_ps(_mm_min_ps(v, one), scale)));
            const __m128 f =
                _mm_setr_ps(gl.falloff[idx[0]], gl.falloff[idx[1]], gl.falloff[idx[2]], gl.falloff[idx[3]]);
            const __m128 k = _mm_mul_ps(_mm_set1_ps(gl.strength), f);
            r = _mm_add_ps(r, _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(gl.r), _mm_sub_ps(one, r)), k));
            g = _mm_add_ps(g, _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(gl.g), _mm_sub_ps(one, g)), k));
            b = _mm_add_ps(b, _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(gl.b), _mm_sub_ps(one, b)), k));
        }
        auto bytes = [&](__m128 c) {
            return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(_mm_add_ps(_mm_mul_ps(c, full), d), zero), full));
        };
        const __m128i ri = bytes(r), gi = bytes(g), bi = bytes(b);
        const __m128i lo = bgr ? bi : ri, hi = bgr ? ri : bi;
        const __m128i px =
            _mm_or_si128(_mm_or_si128(lo, _mm_slli_epi32(gi, 8)), _mm_or_si128(_mm_slli_epi32(hi, 16), alpha));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 4 * x), px);
    }
    return x;
}
#endif
void fillPattern(std::uint8_t* row, int from, int to, const std::uint32_t* pattern) {
    for (int x = from; x < to; ++x) std::memcpy(row + 4 * x, &pattern[x & 3], 4);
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

void renderSkyRows(std::uint8_t* pix, int w, int h, int firstRow, int endRow, bool bgr, float day, float glowX) {
    if (w < 1 || h < 1) return;
    const auto glows = skyGlows(static_cast<float>(w), static_cast<float>(h), day, glowX);
    float invRx2[2];
    for (int i = 0; i < 2; ++i) invRx2[i] = 1.0f / (glows[i].rx * glows[i].rx);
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
        for (int x = 0; x < 4; ++x) pattern[x] = packPixel(base, dither[x], bgr);
        if (!touched) {
            const int lead = std::min(w, 4);
            std::memcpy(row, pattern, static_cast<std::size_t>(lead) * 4);
            repeatAlong(row, static_cast<std::size_t>(lead) * 4, rowBytes);
            continue;
        }

        // Columns a glow may reach on this row, one pixel wider on each side than
        // the ellipse so that the exact test below decides.
        int xa = w, xb = 0;
        for (int i = 0; i < 2; ++i) {
            if (dy2[i] >= 1) continue;
            const float half = glows[i].rx * std::sqrt(1.0f - dy2[i]);
            xa = std::min(xa, std::max(0, static_cast<int>(std::floor(glows[i].cx - half)) - 1));
            xb = std::max(xb, std::min(w, static_cast<int>(std::ceil(glows[i].cx + half)) + 1));
        }
        xa = std::min(xa, w);  // glows wholly beside the image reach no column
        xb = std::max(xb, xa);
#if defined(__SSE2__)
        xa &= ~3;  // blocks of four pixels line up with the dither pattern
#endif
        // Outside the glows' columns the row is the base pattern.
        fillPattern(row, 0, xa, pattern);
        fillPattern(row, xb, w, pattern);
        int x = xa;
#if defined(__SSE2__)
        x = glowBlocks(row, x, xb & ~3, base, dither, glows, invRx2, dy2, bgr);
#endif
        for (; x < xb; ++x) {
            rgbF c = base;
            const float fx = static_cast<float>(x) + 0.5f;
            for (int i = 0; i < 2; ++i) {
                const glow& g = glows[i];
                const float dx = fx - g.cx;
                const float v = dx * dx * invRx2[i] + dy2[i];
                if (v < 1) {
                    const float k = g.strength * g.falloff[static_cast<int>(v * 1024.0f)];
                    c.r += g.r * (1 - c.r) * k;
                    c.g += g.g * (1 - c.g) * k;
                    c.b += g.b * (1 - c.b) * k;
                }
            }
            const std::uint32_t p = packPixel(c, dither[x & 3], bgr);
            std::memcpy(row + 4 * x, &p, 4);
        }
    }
}

void renderSky(std::uint8_t* pix, int w, int h, bool bgr, float day, float glowX) {
    forEachBand(h, [&](int first, int last) { renderSkyRows(pix, w, h, first, last, bgr, day, glowX); });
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
        renderSky(pix.data(), w, h, bgr, static_cast<float>(k) / skyKeySteps, glowX);
    }
    copyPixels(pix, w, h, dst, stride, area);
}

}  // namespace kalmeo
