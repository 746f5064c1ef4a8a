// WebP through libwebp.
#include <webp/decode.h>

#include "render/picture_codec.hpp"

namespace kalmeo {
namespace {

error unreadable() { return error{std::string(unreadablePictureMessage)}; }

const std::uint8_t* bytesOf(std::string_view bytes) { return reinterpret_cast<const std::uint8_t*>(bytes.data()); }

}  // namespace

// WebPGetFeatures reads only the header; a failed read or a zero or negative size gives the shared
// unreadable error.
result<pictureSize> readWebPHeader(std::string_view bytes) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(bytesOf(bytes), bytes.size(), &features) != VP8_STATUS_OK) return unreadable();
    if (features.width < 1 || features.height < 1) return unreadable();
    return pictureSize{features.width, features.height};
}

result<rgbaImage> decodeWebP(std::string_view bytes) {
    auto header = readWebPHeader(bytes);
    if (!header) return error{header.message()};
    // The product is taken in 64 bits so that large sides cannot overflow before the comparison
    // with maxPicturePixels.
    std::int64_t pixels = static_cast<std::int64_t>(header->width) * header->height;
    if (pixels > maxPicturePixels) return unreadable();
    rgbaImage pic(header->width, header->height);
    // Decodes straight into pic's buffer at its stride; a null return means the data did not
    // decode.
    if (!WebPDecodeRGBAInto(bytesOf(bytes), bytes.size(), pic.pix.data(), pic.pix.size(), pic.stride()))
        return unreadable();
    return pic;
}

}  // namespace kalmeo
