#pragma once
// Resampling a whole RGBA picture to a new size with a chosen filter.
#include "render/image.hpp"

namespace kalmeo {

enum class resampler {
    catmullRom,  // sharp interpolating cubic, for pictures that are looked at full screen
    bilinear,    // cheaper tent filter, for thumbnails
};

// A width × height copy of the whole picture; straight alpha is respected (colours
// of transparent pixels do not bleed). Empty when a size is below 1.
rgbaImage resizePicture(const rgbaImage& src, int width, int height, resampler filter);

}  // namespace kalmeo
