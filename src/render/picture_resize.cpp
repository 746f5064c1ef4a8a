/*
 * Resizes a straight-alpha RGBA picture with stb's generic 8-bit resizer. It returns an empty
 * image when a requested size is below 1, the source is empty, its buffer holds fewer than width ×
 * height × 4 bytes, or stb reports a failure.
 */
#include "render/picture_resize.hpp"

#include <stb/stb_image_resize.h>

namespace kalmeo {

rgbaImage resizePicture(const rgbaImage& src, int width, int height, resampler filter) {
    if (width < 1 || height < 1 || src.width < 1 || src.height < 1 ||
        src.pix.size() < static_cast<std::size_t>(src.width) * src.height * 4)
        return {};
    rgbaImage out(width, height);
    stbir_filter f = filter == resampler::catmullRom ? STBIR_FILTER_CATMULLROM : STBIR_FILTER_TRIANGLE;
    // Four channels with alpha at index 3 and no flags: stb weights the colours by alpha itself,
    // so transparent pixels do not bleed into their neighbours. Edges clamp, and the bytes are
    // treated as linear values.
    int ok = stbir_resize_uint8_generic(src.pix.data(), src.width, src.height, src.stride(), out.pix.data(), width,
                                        height, out.stride(), 4, 3, 0, STBIR_EDGE_CLAMP, f, STBIR_COLORSPACE_LINEAR,
                                        nullptr);
    if (!ok) return {};
    return out;
}

}  // namespace kalmeo
