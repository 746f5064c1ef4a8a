#pragma once
// The sky's pixels where its glows reach: the costly part of a sky, kept apart
// from the gradient and the cache.
#include <array>
#include <cstdint>
#include <cstring>

#include "render/sky.hpp"

namespace kalmeo {

inline std::uint8_t skyByte(float c, float dither) {
    const float v = c * 255.0f + dither;
    if (v >= 255.0f) return 255;
    if (v <= 0.0f) return 0;
    return static_cast<std::uint8_t>(v);
}

// One opaque pixel of colour c with its dither offset, red or blue first.
inline std::uint32_t skyPixel(rgbF c, float dither, bool bgr) {
    const std::uint32_t r = skyByte(c.r, dither), g = skyByte(c.g, dither), b = skyByte(c.b, dither);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(bgr ? b : r), static_cast<std::uint8_t>(g),
                                   static_cast<std::uint8_t>(bgr ? r : b), 255};
    std::uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

// Paints the pixels a sky's two glows may reach, row by row. A pixel's colour is
// the row's base colour lit by each glow in turn; its bytes are those of the plain
// per-pixel formula, except where both glows change slowly along the row: there
// the colour is worked out every 32 pixels and drawn in between by a straight line
// in fixed point, which the bounds below keep within one step of every byte.
class skyGlowPainter {
public:
    skyGlowPainter(const std::array<glow, 2>& glows);

    // Pixels xa ≤ x < xb of a row whose base colour is base, with the four dither
    // offsets of its row and the squared vertical places dy2 of the row in each
    // glow (t² of t = (y − cy) / ry). xa is a multiple of 4.
    void paint(std::uint8_t* row, int xa, int xb, rgbF base, const float* dither, const float* dy2, bool bgr) const;

    // Below this value of a glow's v = dx² / rx² + dy², a straight line between
    // samples 32 pixels apart may stray too far from the exact bytes.
    float smoothFrom(int glowIndex) const { return smooth_[glowIndex]; }

private:
    std::array<glow, 2> glows_;
    float invRx2_[2];
    std::array<std::array<float, 1025>, 2> k_;  // strength × falloff of each glow
    float smooth_[2];

    void exactPixels(std::uint8_t* row, int x, int end, rgbF base, const float* dither, const float* dy2,
                     bool bgr) const;
};

}  // namespace kalmeo
