#pragma once
// 32-bit pixel images: four bytes a pixel, rows of a given stride.
#include <cstdint>
#include <vector>

namespace kalmeo {

// An image that owns its pixels, rows packed (stride = 4 × width).
struct rgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pix;

    rgbaImage() = default;
    rgbaImage(int w, int h) : width(w), height(h), pix(static_cast<std::size_t>(w) * h * 4, 0) {}
    int stride() const { return width * 4; }
    std::uint8_t* row(int y) { return pix.data() + static_cast<std::size_t>(y) * stride(); }
    const std::uint8_t* row(int y) const { return pix.data() + static_cast<std::size_t>(y) * stride(); }
};

// Pixels owned by someone else (a window's back buffer, an rgbaImage).
struct pixelView {
    std::uint8_t* pix = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    std::uint8_t* row(int y) const { return pix + static_cast<std::ptrdiff_t>(y) * stride; }
};

inline pixelView viewOf(rgbaImage& img) { return {img.pix.data(), img.width, img.height, img.stride()}; }

}  // namespace kalmeo
