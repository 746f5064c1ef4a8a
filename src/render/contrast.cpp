/*
 * Turns packed colours into sRGB channels, blends them, and measures the contrast of two colours
 * from each one's linearised, weighted luminance.
 */
#include "render/contrast.hpp"

#include <algorithm>
#include <cmath>

namespace kalmeo {

namespace {

// Below 0.04045 the sRGB curve is a straight line, so dark channels are divided rather than raised
// to a power.
float linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

}  // namespace

srgb rgbOf(std::uint32_t colour) {
    return {static_cast<float>((colour >> 16) & 0xFF) / 255, static_cast<float>((colour >> 8) & 0xFF) / 255,
            static_cast<float>(colour & 0xFF) / 255};
}

srgb mix(srgb top, srgb bottom, float a) {
    return {top.r * a + bottom.r * (1 - a), top.g * a + bottom.g * (1 - a), top.b * a + bottom.b * (1 - a)};
}

float luminance(srgb c) { return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b); }

float contrastRatio(srgb a, srgb b) {
    const float la = luminance(a), lb = luminance(b);
    // White on black gives (1 + 0.05) / (0 + 0.05) = 21, the highest ratio; two equal colours give
    // 1.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

}  // namespace kalmeo
