#pragma once
// The software painter: draws into 32-bit premultiplied pixels with anti-aliased
// edges and TrueType text.
#include <cstdint>
#include <vector>

#include "render/backdrop.hpp"
#include "render/fonts.hpp"
#include "render/image.hpp"
#include "render/painter.hpp"
#include "render/rasterizer.hpp"
#include "render/retained_frame.hpp"
#include "render/sky.hpp"
#include "render/text_layout.hpp"

namespace kalmeo {

using polygon = std::vector<pt>;

class rasterPainter : public painter {
public:
    rasterPainter(pixelView img, bool bgr, fontSet* fonts) : img(img), bgr(bgr), fonts(fonts) {}

    pixelView img;     // premultiplied pixels, not owned
    bool bgr = false;  // blue-green-red-alpha order (a Windows bitmap)
    fontSet* fonts = nullptr;  // absent when the painter never draws text
    rasterizer r;
    skyCache skyBuf;
    backdropCache bdBuf;
    retainedFrame last;  // the operations of the last frame drawn through frame
    std::vector<pixelBox> changed;  // the boxes that frame redrew last time
    pixelBox clip = allPixels;  // only pixels inside it are written

    void arc(std::uint32_t colour, float width, rectF rect, float start, float sweep) override;
    void disc(std::uint32_t colour, rectF rect) override;
    void ellipse(std::uint32_t colour, float width, rectF rect) override;
    void image(sprite& s, rectF rect, std::uint32_t tint) override;
    void line(std::uint32_t colour, float width, float x1, float y1, float x2, float y2) override;
    void rect(std::uint32_t colour, rectF rect) override;
    void sky(float day, float glowX) override;
    bool backdrop(const backdropSource* source, float day, float left, float right) override;
    float text(std::string_view s, fontRole role, float size, std::uint32_t colour, rectF rect, int flags) override;
    float measure(std::string_view s, fontRole role, float size, float width) override;
    void scrim(std::uint32_t ink, float contrast, rectF rect, float width) override;
    // Redraws only the pixels where the frame differs from the last one drawn here.
    void frame(const std::function<void(painter&)>& draw) override;

    // The routine behind every shape: the union of the outlines, minus the holes,
    // composited source-over in the colour.
    void fill(std::uint32_t colour, const std::vector<polygon>& outlines, const std::vector<polygon>& holes);

private:
    void drawLine(fontFace& face, std::string_view line, int x, int baseline, std::uint32_t colour);
    void textScrimUnder(fontFace& face, const placedText& placed, std::uint32_t colour);
};

// Points of a circular arc, clockwise on screen for a positive sweep; a full
// circle repeats its first point at the end.
polygon arcPts(float cx, float cy, float r, float start, float sweep);

}  // namespace kalmeo
