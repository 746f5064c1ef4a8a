#include "render/sky_glow.hpp"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kalmeo {

namespace {

// Samples of the straight line are this many pixels apart.
constexpr int span = 32;
// How far each glow's part of a drawn colour may stray from the exact one, in
// steps of a byte: the two glows together, with the fixed point's rounding, stay
// below one step.
constexpr double strayPerGlow = 0.45;

// The smallest v from which a straight line between samples `span` pixels apart
// keeps the glow's light within strayPerGlow of the exact colour, from the glow's
// table. The exact colour is a staircase along a smooth curve, never below it and
// less than one of the table's steps above it, at the samples as between them; so
// a line through two samples strays from the staircase by less than one step plus
// the curve's bend between the samples.
float smoothFrom(const glow& g, float invRx2) {
    const double reach = 255.0 * g.strength;  // the most the glow adds to a channel
    const double margin = 1.25;
    // The largest step and second derivative (in x, over a) from the index to the
    // end of the table. With v = a dx² + dy², (dv/dx)² = 4 a (v − dy²) ≤ 4 a v and
    // d²v/dx² = 2 a, so the light's second derivative is at most a (4 v f'' + 2 f').
    double step = 0, bend = 0;
    for (int i = 1022; i >= 0; --i) {
        const double f0 = g.falloff[i], f1 = g.falloff[i + 1], f2 = g.falloff[i + 2];
        const double v = static_cast<double>(i + 3) / 1024;  // at least the v of any pixel these entries serve
        step = std::max(step, std::abs(f1 - f0));
        bend = std::max(bend, 4 * v * std::abs(f2 - 2 * f1 + f0) * 1024 * 1024 + 2 * std::abs(f1 - f0) * 1024);
        const double curve = static_cast<double>(span) * span / 8 * invRx2 * bend;
        if (margin * reach * (step + curve) > strayPerGlow) return static_cast<float>(i + 3) / 1024;
    }
    return 0;
}

}  // namespace

skyGlowPainter::skyGlowPainter(const std::array<glow, 2>& glows) : glows_(glows) {
    for (int i = 0; i < 2; ++i) {
        invRx2_[i] = 1.0f / (glows[i].rx * glows[i].rx);
        for (int j = 0; j <= 1024; ++j) k_[i][j] = glows[i].strength * glows[i].falloff[j];
        smooth_[i] = std::min(1.0f, kalmeo::smoothFrom(glows[i], invRx2_[i]));
    }
}

void skyGlowPainter::exactPixels(std::uint8_t* row, int x, int end, rgbF base, const float* dither, const float* dy2,
                                 bool bgr) const {
    for (; x < end; ++x) {
        rgbF c = base;
        const float fx = static_cast<float>(x) + 0.5f;
        for (int i = 0; i < 2; ++i) {
            const glow& g = glows_[i];
            const float dx = fx - g.cx;
            const float v = dx * dx * invRx2_[i] + dy2[i];
            if (v < 1) {
                const float k = g.strength * g.falloff[static_cast<int>(v * 1024.0f)];
                c.r += g.r * (1 - c.r) * k;
                c.g += g.g * (1 - c.g) * k;
                c.b += g.b * (1 - c.b) * k;
            }
        }
        const std::uint32_t p = skyPixel(c, dither[x & 3], bgr);
        std::memcpy(row + 4 * x, &p, 4);
    }
}

#if defined(__SSE2__)

namespace {

// The float work of four pixels at once: the same operations in the same order as
// exactPixels, so the colours agree to the bit. A pixel outside a glow looks up the
// table's last entry, 0, which leaves it as it is.
struct fourPixels {
    __m128 one = _mm_set1_ps(1.0f), scale = _mm_set1_ps(1024.0f);
    __m128 baseR, baseG, baseB, liftR, liftG, liftB, glowR, glowG, glowB;
    __m128 cx[2], inv[2], dyy[2];
    const float* k[2];
    bool second;

    fourPixels(const std::array<glow, 2>& glows, const float* invRx2, const float* const* tables, rgbF base,
               rgbF lift, const float* dy2)
        : baseR(_mm_set1_ps(base.r)), baseG(_mm_set1_ps(base.g)), baseB(_mm_set1_ps(base.b)),
          liftR(_mm_set1_ps(lift.r)), liftG(_mm_set1_ps(lift.g)), liftB(_mm_set1_ps(lift.b)),
          glowR(_mm_set1_ps(glows[1].r)), glowG(_mm_set1_ps(glows[1].g)), glowB(_mm_set1_ps(glows[1].b)),
          second(dy2[1] < 1) {
        for (int i = 0; i < 2; ++i) {
            cx[i] = _mm_set1_ps(glows[i].cx);
            inv[i] = _mm_set1_ps(invRx2[i]);
            dyy[i] = _mm_set1_ps(dy2[i]);
            k[i] = tables[i];
        }
    }

    [[gnu::always_inline]] __m128 place(int i, __m128 fx) const {
        const __m128 dx = _mm_sub_ps(fx, cx[i]);
        return _mm_add_ps(_mm_mul_ps(_mm_mul_ps(dx, dx), inv[i]), dyy[i]);
    }

    // Strength × falloff at places v, or false when all four lie outside the glow.
    [[gnu::always_inline]] bool light(int i, __m128 v, __m128& out) const {
        if (_mm_movemask_ps(_mm_cmplt_ps(v, one)) == 0) return false;
        alignas(16) std::int32_t idx[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(idx), _mm_cvttps_epi32(_mm_mul_ps(_mm_min_ps(v, one), scale)));
        const float* t = k[i];
        out = _mm_setr_ps(t[idx[0]], t[idx[1]], t[idx[2]], t[idx[3]]);
        return true;
    }

    // Colours at pixel centres fx; the places in each glow go to v0 and v1.
    [[gnu::always_inline]] void colours(__m128 fx, __m128& r, __m128& g, __m128& b, __m128& v0, __m128& v1) const {
        r = baseR;
        g = baseG;
        b = baseB;
        __m128 kk;
        v0 = place(0, fx);
        if (light(0, v0, kk)) {
            // The first glow lights the base colour: lift = its colour × (1 − base).
            r = _mm_add_ps(r, _mm_mul_ps(liftR, kk));
            g = _mm_add_ps(g, _mm_mul_ps(liftG, kk));
            b = _mm_add_ps(b, _mm_mul_ps(liftB, kk));
        }
        v1 = second ? place(1, fx) : one;
        if (second && light(1, v1, kk)) {
            r = _mm_add_ps(r, _mm_mul_ps(_mm_mul_ps(glowR, _mm_sub_ps(one, r)), kk));
            g = _mm_add_ps(g, _mm_mul_ps(_mm_mul_ps(glowG, _mm_sub_ps(one, g)), kk));
            b = _mm_add_ps(b, _mm_mul_ps(_mm_mul_ps(glowB, _mm_sub_ps(one, b)), kk));
        }
    }
};

// Pixels [x, end) of a row, end a multiple of 4, from their exact colours.
int exactBlocks(const fourPixels& four, std::uint8_t* row, int x, int end, const float* dither, bool bgr) {
    const __m128 lanes = _mm_setr_ps(0.5f, 1.5f, 2.5f, 3.5f), d = _mm_loadu_ps(dither), full = _mm_set1_ps(255.0f);
    const __m128i alpha = _mm_set1_epi32(255);
    for (; x < end; x += 4) {
        __m128 r, g, b, v0, v1;
        four.colours(_mm_add_ps(_mm_set1_ps(static_cast<float>(x)), lanes), r, g, b, v0, v1);
        // Truncated to integers; the packs saturate below 0 and above 255 as the
        // clamps of one pixel at a time do.
        auto ints = [&](__m128 c) { return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(c, full), d)); };
        const __m128i ri = ints(r), gi = ints(g), bi = ints(b);
        const __m128i lohi = bgr ? _mm_packs_epi32(bi, ri) : _mm_packs_epi32(ri, bi);  // first, third channel
        const __m128i ga = _mm_packs_epi32(gi, alpha);
        const __m128i p01 = _mm_unpacklo_epi16(lohi, ga), p23 = _mm_unpackhi_epi16(lohi, ga);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 4 * x),
                         _mm_packus_epi16(_mm_unpacklo_epi32(p01, p23), _mm_unpackhi_epi32(p01, p23)));
    }
    return x;
}

}  // namespace

void skyGlowPainter::paint(std::uint8_t* row, int xa, int xb, rgbF base, const float* dither, const float* dy2,
                           bool bgr) const {
    const rgbF lift{glows_[0].r * (1 - base.r), glows_[0].g * (1 - base.g), glows_[0].b * (1 - base.b)};
    const float* tables[2] = {k_[0].data(), k_[1].data()};
    const fourPixels four(glows_, invRx2_, tables, base, lift, dy2);
    // Colours in 1/256 of a byte step; the products of a line keep within 16 bits.
    constexpr int steepest = 1024;
    const __m128 fixedScale = _mm_set1_ps(255.0f * 256.0f), sampleLanes = _mm_setr_ps(0.5f, 32.5f, 64.5f, 96.5f);
    const __m128i lanesLow = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), lanesHigh = _mm_setr_epi16(8, 9, 10, 11, 12, 13, 14, 15);
    __m128i dither16 = _mm_setzero_si128();
    {
        alignas(16) std::int16_t d[8];
        for (int i = 0; i < 8; ++i) d[i] = static_cast<std::int16_t>(dither[i & 3] * 256);  // whole numbers
        dither16 = _mm_load_si128(reinterpret_cast<const __m128i*>(d));
    }
    const __m128i sixteen = _mm_set1_epi16(16);
    const __m128i alphaHigh = _mm_set1_epi16(static_cast<short>(0xFF00));

    // Up to 64 lines at a time, with a sample at each end.
    constexpr int chunk = 64;
    // The checks below read a few samples past the last line; they stay unused.
    alignas(16) std::int32_t sr[chunk + 8] = {}, sg[chunk + 8] = {}, sb[chunk + 8] = {};
    alignas(16) float s0[chunk + 8] = {}, s1[chunk + 8] = {};
    const __m128 smooth0 = _mm_set1_ps(smooth_[0]), smooth1 = _mm_set1_ps(smooth_[1]);
    const __m128i steep = _mm_set1_epi32(steepest);
    int x = xa;
    while (xb - x >= span) {
        const int lines = std::min(chunk, (xb - x) / span);
        for (int j = 0; j <= lines; j += 4) {
            __m128 r, g, b, v0, v1;
            four.colours(_mm_add_ps(_mm_set1_ps(static_cast<float>(x + span * j)), sampleLanes), r, g, b, v0, v1);
            _mm_store_si128(reinterpret_cast<__m128i*>(sr + j), _mm_cvtps_epi32(_mm_mul_ps(r, fixedScale)));
            _mm_store_si128(reinterpret_cast<__m128i*>(sg + j), _mm_cvtps_epi32(_mm_mul_ps(g, fixedScale)));
            _mm_store_si128(reinterpret_cast<__m128i*>(sb + j), _mm_cvtps_epi32(_mm_mul_ps(b, fixedScale)));
            _mm_store_ps(s0 + j, v0);
            _mm_store_ps(s1 + j, v1);
        }
        // Which lines may be drawn straight, four at a time: both glows' v stay
        // above their bounds at the line's ends (v is smallest at one end unless
        // the line holds the glow's middle, handled below) and no colour climbs
        // too steeply for 16 bits.
        std::uint64_t straight = 0;
        for (int j = 0; j < lines; j += 4) {
            auto gentle = [&](const std::int32_t* c) {
                const __m128i d = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + j + 1)),
                                                _mm_load_si128(reinterpret_cast<const __m128i*>(c + j)));
                const __m128i sign = _mm_srai_epi32(d, 31);
                return _mm_cmpgt_epi32(_mm_sub_epi32(_mm_xor_si128(d, sign), sign), steep);
            };
            const __m128i tooSteep = _mm_or_si128(_mm_or_si128(gentle(sr), gentle(sg)), gentle(sb));
            const __m128 low0 = _mm_min_ps(_mm_load_ps(s0 + j), _mm_loadu_ps(s0 + j + 1));
            const __m128 low1 = _mm_min_ps(_mm_load_ps(s1 + j), _mm_loadu_ps(s1 + j + 1));
            const __m128 ok = _mm_andnot_ps(_mm_castsi128_ps(tooSteep),
                                            _mm_and_ps(_mm_cmpge_ps(low0, smooth0), _mm_cmpge_ps(low1, smooth1)));
            straight |= static_cast<std::uint64_t>(_mm_movemask_ps(ok)) << j;
        }
        // A line holding a glow's middle has its least v there: dy², which no v
        // goes below; the lines on each side of it are checked the same way.
        for (int i = 0; i < 2; ++i) {
            if (dy2[i] >= smooth_[i]) continue;
            const int mid = static_cast<int>(std::floor((glows_[i].cx - static_cast<float>(x)) / span));
            for (int j = std::max(0, mid - 1); j <= std::min(lines - 1, mid + 1); ++j) straight &= ~(std::uint64_t{1} << j);
        }
        for (int j = 0; j < lines; ++j, x += span) {
            if (!(straight >> j & 1)) {
                exactBlocks(four, row, x, x + span, dither, bgr);
                continue;
            }
            const int dr = sr[j + 1] - sr[j], dg = sg[j + 1] - sg[j], db = sb[j + 1] - sb[j];
            // Start + (difference × i) / 32, then the dither; the sum never leaves
            // 0 to 65535, so wrapping 16-bit arithmetic gives it exactly.
            const __m128i startR = _mm_set1_epi16(static_cast<short>(sr[j])), diffR = _mm_set1_epi16(static_cast<short>(dr));
            const __m128i startG = _mm_set1_epi16(static_cast<short>(sg[j])), diffG = _mm_set1_epi16(static_cast<short>(dg));
            const __m128i startB = _mm_set1_epi16(static_cast<short>(sb[j])), diffB = _mm_set1_epi16(static_cast<short>(db));
            auto eight = [&](__m128i lanes, std::uint8_t* out) {
                auto line = [&](__m128i start, __m128i diff) {
                    const __m128i v = _mm_add_epi16(start, _mm_srai_epi16(_mm_mullo_epi16(diff, lanes), 5));
                    return _mm_srli_epi16(_mm_adds_epu16(v, dither16), 8);
                };
                const __m128i r = line(startR, diffR), g = line(startG, diffG), b = line(startB, diffB);
                const __m128i lo = bgr ? b : r, hi = bgr ? r : b;
                const __m128i first = _mm_or_si128(lo, _mm_slli_epi16(g, 8)), last = _mm_or_si128(hi, alphaHigh);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(first, last));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(first, last));
            };
            eight(lanesLow, row + 4 * x);
            eight(lanesHigh, row + 4 * x + 32);
            eight(_mm_add_epi16(lanesLow, sixteen), row + 4 * x + 64);
            eight(_mm_add_epi16(lanesHigh, sixteen), row + 4 * x + 96);
        }
    }
    x = exactBlocks(four, row, x, xb & ~3, dither, bgr);
    exactPixels(row, x, xb, base, dither, dy2, bgr);
}

#else

void skyGlowPainter::paint(std::uint8_t* row, int xa, int xb, rgbF base, const float* dither, const float* dy2,
                           bool bgr) const {
    exactPixels(row, xa, xb, base, dither, dy2, bgr);
}

#endif

}  // namespace kalmeo
