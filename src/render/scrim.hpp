#pragma once
// Scrims: soft darkenings laid under light text and graphics on a sky or a photo,
// just dark enough for them to stand out. A text's scrim follows its glyphs,
// grown and feathered; a graphic's follows its shape.
#include <cstdint>
#include <vector>

#include "render/image.hpp"

namespace kalmeo {

// The scrim's colour: the night sky's deepest blue.
inline constexpr std::uint32_t scrimColour = 0x0A0C1A;

// How far a text's scrim reaches beyond its glyphs, from its line height in pixels:
// fully dark up to grow pixels away, fading out over blur pixels more.
struct scrimSpread {
    int grow = 0;
    int blur = 0;
    int reach() const { return grow + blur; }
};
scrimSpread textScrimSpread(float lineHeight);

// How far a graphic's scrim fades out beyond a circle of this radius and stroke width.
inline float shapeScrimFeather(float, float width) { return 0.75f * width > 3 ? 0.75f * width : 3; }

// The least opacity of the scrim, in [0, 1], that gives ink the contrast against
// the light part of the pixels in box (the ninth tenth of their luminance): 0
// when they are dark enough already.
float scrimOpacity(const pixelView& img, bool bgr, pixelBox box, std::uint32_t ink, float contrast);

// A coverage mask (values 0 to 1, w × h) grown by spread.grow pixels and blurred
// over spread.blur pixels, in place.
void spreadMask(std::vector<float>& mask, int w, int h, scrimSpread spread);

// Darkens the pixels of box (the mask's w × h, from its corner) inside clip by the
// scrim colour at opacity × the mask.
void darken(const pixelView& img, bool bgr, pixelBox box, pixelBox clip, const std::vector<float>& mask,
            float opacity);

}  // namespace kalmeo
