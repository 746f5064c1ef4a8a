// Pictures as a user may drop them on the panel: every format the program reads.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "render/picture_codec.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto header = kalmeo::readPictureHeader(bytes);
    auto pic = kalmeo::decodePicture(bytes);
    // A decoded picture has all its pixels, and the size its header announced when
    // the header reads (the header walk may refuse what the decoder would read).
    if (pic.ok()) {
        if (header.ok() && (header->width != pic->width || header->height != pic->height)) __builtin_trap();
        if (pic->pix.size() != static_cast<std::size_t>(pic->width) * pic->height * 4) __builtin_trap();
    }
    return 0;
}
