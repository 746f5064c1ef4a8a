#pragma once
// Reading and writing whole pictures: JPEG, PNG, GIF (first frame) and WebP in,
// JPEG out. Decoded pictures are RGBA with straight alpha, rows packed.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "render/image.hpp"

namespace kalmeo {

enum class pictureFormat { unknown, jpeg, png, gif, webp };

struct pictureSize {
    int width = 0;
    int height = 0;
};

// The refusal for bytes that are not a picture we can read, whatever went wrong.
inline constexpr std::string_view unreadablePictureMessage =
    "ce fichier n'est pas une image lisible (JPEG, PNG, WebP ou GIF)";

// Pictures above this many pixels are never decoded: a damaged header must not be
// able to ask for gigabytes.
inline constexpr std::int64_t maxPicturePixels = 60'000'000;

// The format named by the file's signature; nothing is decoded.
pictureFormat pictureFormatOf(std::string_view bytes);

// Width and height from the header alone.
result<pictureSize> readPictureHeader(std::string_view bytes);

// The whole picture as RGBA; a GIF gives its first frame.
result<rgbaImage> decodePicture(std::string_view bytes);

// Like decodePicture, but anything other than a JPEG file is refused.
result<rgbaImage> decodeJPEG(std::string_view bytes);

// A baseline JPEG of the picture at quality 1 to 100; alpha is dropped.
result<std::string> encodeJPEG(const rgbaImage& pic, int quality);

// WebP goes through the platform's decoder (one implementation per platform).
result<pictureSize> readWebPHeader(std::string_view bytes);
result<rgbaImage> decodeWebP(std::string_view bytes);

}  // namespace kalmeo
