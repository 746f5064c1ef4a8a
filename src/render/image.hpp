#pragma once
// 32-bit pixel images: four bytes a pixel, rows of a given stride.
#include <algorithm>
#include <climits>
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

// A box of whole pixels, x0 ≤ x < x1 and y0 ≤ y < y1; empty when either side is not positive.
struct pixelBox {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    bool empty() const { return x0 >= x1 || y0 >= y1; }
    long long area() const { return empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
    bool operator==(const pixelBox&) const = default;
};

// Every pixel of any image.
inline constexpr pixelBox allPixels{INT_MIN, INT_MIN, INT_MAX, INT_MAX};

inline pixelBox intersect(pixelBox a, pixelBox b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}
inline bool overlaps(pixelBox a, pixelBox b) { return !intersect(a, b).empty(); }
inline pixelBox unite(pixelBox a, pixelBox b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

inline pixelView viewOf(rgbaImage& img) { return {img.pix.data(), img.width, img.height, img.stride()}; }

}  // namespace kalmeo
