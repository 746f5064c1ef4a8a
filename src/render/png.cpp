/*
 * Writes RGBA images as PNG files into a string through stb_image_write, converts premultiplied
 * pixels back to straight alpha, and renders square painter drawings. renderPNG draws into a fresh
 * image, unpremultiplies, then encodes. That order matters because the painter writes
 * premultiplied pixels and a PNG holds straight alpha.
 */
#include "render/png.hpp"

#include <stb/stb_image_write.h>

#include "render/raster_painter.hpp"

namespace kalmeo {

namespace {

// stb calls this once per chunk of output; context is the string that encodePNG passes in.
void appendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

std::string encodePNG(const rgbaImage& straight) {
    std::string out;
    if (straight.width <= 0 || straight.height <= 0) return out;
    stbi_write_png_to_func(appendBytes, &out, straight.width, straight.height, 4, straight.pix.data(),
                           straight.stride());
    return out;
}

void unpremultiply(rgbaImage& img) {
    for (std::size_t i = 0; i + 3 < img.pix.size(); i += 4) {
        unsigned a = img.pix[i + 3];
        if (a == 255) continue;
        // A fully transparent pixel carries no colour, so its channels are zeroed rather than
        // divided by 0.
        if (a == 0) {
            img.pix[i] = img.pix[i + 1] = img.pix[i + 2] = 0;
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            // Rounded division by alpha. Example: a = 128, c = 64 gives (16320 + 64) / 128 = 128.
            // Channels larger than alpha would exceed 255, hence the clamp.
            unsigned c = (img.pix[i + k] * 255u + a / 2) / a;
            img.pix[i + k] = static_cast<std::uint8_t>(c > 255 ? 255 : c);
        }
    }
}

std::string renderPNG(int n, const std::function<void(painter&, float)>& draw) {
    rgbaImage img(n, n);
    // The painter writes red-green-blue order and has no fonts, so text drawn here measures 0 and
    // draws nothing.
    rasterPainter p(viewOf(img), false, nullptr);
    draw(p, static_cast<float>(n));
    unpremultiply(img);
    return encodePNG(img);
}

}  // namespace kalmeo
