#pragma once
// A small image with a raster painter over it, and measurements of what was drawn.
#include <cstdint>

#include "render/fonts.hpp"
#include "render/image.hpp"
#include "render/raster_painter.hpp"

namespace kalmeo::test {

struct canvas {
    rgbaImage img;
    rasterPainter p;

    canvas(int w, int h, fontSet* fonts = nullptr) : img(w, h), p(viewOf(img), false, fonts) {}
    canvas(const canvas&) = delete;
    canvas& operator=(const canvas&) = delete;

    const std::uint8_t* at(int x, int y) const { return img.row(y) + 4 * x; }
    unsigned alpha(int x, int y) const { return at(x, y)[3]; }

    // Sum of the alpha channel in pixels (alpha / 255 each).
    double coverage() const {
        double sum = 0;
        for (std::size_t i = 3; i < img.pix.size(); i += 4) sum += img.pix[i];
        return sum / 255.0;
    }
    unsigned maxAlpha() const {
        unsigned m = 0;
        for (std::size_t i = 3; i < img.pix.size(); i += 4) m = img.pix[i] > m ? img.pix[i] : m;
        return m;
    }
    bool blank() const {
        for (auto b : img.pix)
            if (b) return false;
        return true;
    }

    struct box {
        int x0, y0, x1, y1;  // inked pixels, x1 and y1 exclusive; x0 > x1 when nothing is inked
    };
    box ink() const {
        box b{img.width, img.height, 0, 0};
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (alpha(x, y)) {
                    b.x0 = x < b.x0 ? x : b.x0;
                    b.y0 = y < b.y0 ? y : b.y0;
                    b.x1 = x + 1 > b.x1 ? x + 1 : b.x1;
                    b.y1 = y + 1 > b.y1 ? y + 1 : b.y1;
                }
        return b;
    }
};

}  // namespace kalmeo::test
