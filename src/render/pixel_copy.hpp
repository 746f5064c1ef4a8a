#pragma once
// Copying a cached w × h picture (rows packed) into a destination of another stride.
#include <cstdint>
#include <span>

#include "render/image.hpp"

namespace kalmeo {

// Copies the pixels of src inside area to the same place in dst (rows of stride
// bytes). A packed destination and a whole area make one copy; the copy stops
// where dst ends, whatever the area.
void copyPixels(std::span<const std::uint8_t> src, int w, int h, std::span<std::uint8_t> dst, int stride,
                pixelBox area);

}  // namespace kalmeo
