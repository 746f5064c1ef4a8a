#pragma once
// The drawing vocabulary of the break screen and the icons. Colours are 0xAARRGGBB
// with straight alpha; coordinates are pixels with y downwards; angles are degrees,
// clockwise on screen from 3 o'clock.
#include <cstdint>
#include <functional>
#include <string_view>

namespace kalmeo {

struct sprite;
struct backdropSource;

struct rectF {
    float X = 0;
    float Y = 0;
    float W = 0;
    float H = 0;
};

struct pt {
    float x = 0;
    float y = 0;
};

enum fontRole : int {
    fontLight = 0,     // countdown digits
    fontRegular = 1,   // quiz answer choices
    fontSemiBold = 2,  // small labels, hints, numbers, credit lines
    fontMedium = 3,    // card text, questions, captions
    fontItalic = 4,    // card source, explanations
    fontMono = 5,      // program code in questions
};
inline constexpr int fontRoleCount = 6;

// Bit set for text.
enum textFlags : int {
    textMiddle = 1,  // centre the block of lines vertically in the rectangle
    textLeft = 2,    // lines start at the left edge instead of being centred
    // Light text over a sky or a photo: under its glyphs a soft dark scrim, just
    // opaque enough for the text to stand out from what is behind it (none where it already does).
    textScrim = 4,
};

inline constexpr std::uint32_t noTint = 0xFFFFFFFF;

class painter {
public:
    virtual ~painter() = default;

    // Stroke of a circular arc with rounded ends; rect is the circle's square box.
    virtual void arc(std::uint32_t colour, float width, rectF rect, float start, float sweep) = 0;
    // Filled circle inscribed in the square rect.
    virtual void disc(std::uint32_t colour, rectF rect) = 0;
    // Ring: circle outline of the given stroke width.
    virtual void ellipse(std::uint32_t colour, float width, rectF rect) = 0;
    // Picture scaled to rect; a negative width mirrors it. tint 0xFFFFFFFF = none.
    virtual void image(sprite& s, rectF rect, std::uint32_t tint) = 0;
    // Thick segment with rounded ends.
    virtual void line(std::uint32_t colour, float width, float x1, float y1, float x2, float y2) = 0;
    virtual void rect(std::uint32_t colour, rectF rect) = 0;
    // The whole-surface sky gradient; glowX places the sun's glow as a fraction of the width.
    // A whole-surface photo backdrop (null: the built-in one), blended by day (0 night
    // to 1 day) and darkened round the content column [left, right]; false when
    // nothing was painted.
    virtual bool backdrop(const backdropSource* source, float day, float left, float right) = 0;
    virtual void sky(float day, float glowX) = 0;
    // Wrapped text; returns the height of the block of lines.
    virtual float text(std::string_view s, fontRole role, float size, std::uint32_t colour, rectF rect,
                       int flags) = 0;
    // The height text() would return for this text in a rectangle of this width; draws nothing.
    virtual float measure(std::string_view s, fontRole role, float size, float width) = 0;
    // Under a graphic of the ink colour about to be drawn: a soft darkening of the
    // ring of this stroke width inscribed in the square rect (a disc when width is
    // 0), just opaque enough for the ink to reach the contrast against it. A
    // painter that cannot read its pixels draws none.
    virtual void scrim(std::uint32_t, float, rectF, float) {}
    // One whole frame: draw paints it all through the painter it is given. A painter
    // that keeps its pixels between frames may redraw only what changed, with the
    // same result as drawing everything on an empty surface.
    virtual void frame(const std::function<void(painter&)>& draw) { draw(*this); }
};

}  // namespace kalmeo
