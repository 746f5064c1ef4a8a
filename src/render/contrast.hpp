#pragma once
// Contrast between colours as the accessibility guidelines measure it: relative
// luminance of sRGB colours and the ratio (lighter + 0.05) / (darker + 0.05).
#include <cstdint>

namespace kalmeo {

struct srgb {
    float r = 0, g = 0, b = 0;  // sRGB channels in [0, 1]
};

srgb rgbOf(std::uint32_t colour);  // the colour's channels, alpha ignored
// a over b, a in [0, 1] for the share of the first colour.
srgb mix(srgb top, srgb bottom, float a);
float luminance(srgb c);
float contrastRatio(srgb a, srgb b);

}  // namespace kalmeo
