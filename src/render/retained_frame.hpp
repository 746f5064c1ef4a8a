#pragma once
// The operations of the last frame a raster painter drew, kept so that the next
// frame redraws only the pixels where the two differ: a steady break screen then
// costs a few small copies instead of a whole new picture.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "render/image.hpp"
#include "render/painter.hpp"

namespace kalmeo {

class rasterPainter;

// One painter operation with its arguments and the pixels it may write.
struct drawOp {
    enum class kind : std::uint8_t { arc, disc, ellipse, image, line, rect, sky, backdrop, text, scrim };
    kind op = kind::rect;
    std::uint32_t colour = 0;  // the tint of an image, the ink of a scrim
    float width = 0;           // stroke width; text size
    rectF r;                   // the shape's box; a line's ends x1, y1, x2, y2; a backdrop's left and right in X and W
    float a = 0, b = 0;        // arc start and sweep; sky or backdrop day and glow place; scrim contrast
    sprite* pic = nullptr;
    const backdropSource* source = nullptr;
    std::string text;
    fontRole role = fontRegular;
    int flags = 0;
    pixelBox ink;  // derived from the rest

    // Same operation, same arguments (exact comparison).
    bool sameAs(const drawOp& o) const;
};

class retainedFrame {
public:
    // Records the frame that draw paints, then brings the target's pixels up to
    // date: everything on the first frame or after a change of surface, else only
    // the boxes where operations were added, removed or changed. Answers those
    // boxes (empty when nothing changed).
    std::vector<pixelBox> draw(rasterPainter& target, const std::function<void(painter&)>& paintFrame);

    // The next frame is drawn whole.
    void forget();

private:
    std::vector<drawOp> prev_, cur_;
    pixelView surface_{};  // the pixels prev_ stands on
};

}  // namespace kalmeo
