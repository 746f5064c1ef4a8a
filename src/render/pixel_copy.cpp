/*
 * Copies the part of a packed w × h RGBA source that lies inside an area to the same place in a
 * destination with its own row stride. When the stride equals the packed row length and the area
 * is the whole picture, one memcpy of the smaller buffer does it. Otherwise rows are copied one at
 * a time and clipped to the picture. A row that starts past dst's end or runs past the source's
 * end stops the copy.
 */
#include "render/pixel_copy.hpp"

#include <algorithm>
#include <cstring>

namespace kalmeo {

void copyPixels(std::span<const std::uint8_t> src, int w, int h, std::span<std::uint8_t> dst, int stride,
                pixelBox area) {
    const pixelBox box = intersect(area, {0, 0, w, h});
    if (box.empty() || stride <= 0) return;
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    // Example: w = 100 gives rowBytes 400; a stride of 400 and area {0, 0, 100, h} take the single
    // copy.
    if (static_cast<std::size_t>(stride) == rowBytes && box == pixelBox{0, 0, w, h}) {
        std::memcpy(dst.data(), src.data(), std::min(src.size(), dst.size()));
        return;
    }
    const std::size_t offset = static_cast<std::size_t>(box.x0) * 4;
    const std::size_t bytes = static_cast<std::size_t>(box.x1 - box.x0) * 4;
    for (int y = box.y0; y < box.y1; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + offset;
        const std::size_t from = static_cast<std::size_t>(y) * rowBytes + offset;
        // Rows only move further down both buffers, so the first one out of bounds ends the loop.
        if (at >= dst.size() || from + bytes > src.size()) break;
        std::memcpy(dst.data() + at, src.data() + from, std::min(bytes, dst.size() - at));  // cut where dst ends
    }
}

}  // namespace kalmeo
