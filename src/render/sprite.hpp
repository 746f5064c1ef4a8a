#pragma once
// Pictures compiled into the program, decoded on first use and kept until the
// break caches are released, with scaled copies cached per size for the painters.
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

#include "render/image.hpp"

namespace kalmeo {

struct sprite {
    struct scaleKey {
        int width;
        int height;
        int flags;  // 1 = blue-green-red order, 2 = mirrored
        std::uint32_t tint;
        auto operator<=>(const scaleKey&) const = default;
    };

    rgbaImage img;  // straight alpha, origin (0, 0)
    std::mutex mu;  // guards scaled and the native copy
    std::map<scaleKey, std::shared_ptr<const rgbaImage>> scaled;

    // A copy of exactly width × height, premultiplied, resampled with Catmull-Rom,
    // in blue-green-red order when bgr, mirrored horizontally, multiplied by tint
    // (0xAARRGGBB; 0xFFFFFFFF = none). Cached; at most 12 sizes and
    // maxScaledBytes are kept.
    std::shared_ptr<const rgbaImage> scaledRGBA(int width, int height, bool bgr, bool mirrored, std::uint32_t tint);

    // Bytes of the picture and its cached copies.
    std::size_t bytes();

    // A platform painter's own copy of the picture (the GDI+ bitmap), made by
    // make the first time any painter asks.
    std::shared_ptr<void> nativeCopy(const std::function<std::shared_ptr<void>(const rgbaImage&)>& make);

private:
    std::size_t scaledBytes_ = 0;
    std::shared_ptr<void> native_;
};

inline constexpr std::size_t maxScaledCopies = 12;
// A full-screen copy of a 4K screen is about 33 MB; the largest copies a break
// asks for (the character, the halo, an illustration) are a few megabytes.
inline constexpr std::size_t maxScaledBytes = 24u << 20;

// A PNG of the embedded assets ("assets/poses/joie.png"); nullptr when it is missing
// or does not decode. Decoded once; failures are remembered too.
sprite* loadSprite(std::string_view path);
// The illustration "assets/illustrations/" + name + ".jpg", the same way.
sprite* pictureSprite(std::string_view name);
// Whether the process-wide cache has an entry (a sprite or a remembered failure).
bool spriteCached(std::string_view path);
// Drops every decoded picture and its copies; the next use decodes again.
// Nothing may still hold one of the sprites.
void releaseSprites();
// Bytes held by the process-wide cache.
std::size_t spriteCacheBytes();

}  // namespace kalmeo
