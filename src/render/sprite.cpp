/*
 * Keeps one process-wide map from asset path to decoded sprite, guarded by cacheLock and filled on
 * first request by cachedOrDecode. A file that is missing, of the wrong format or undecodable is
 * stored as a null entry, so it is never tried again. Each sprite guards its scaled copies and
 * native copy with its own mutex. scaledRGBA premultiplies, resamples, clamps, reorders, tints and
 * mirrors, then caches the result by size, flags and tint. The map owns every sprite, so
 * releaseSprites destroys all of them at once.
 */
#include "render/sprite.hpp"

#include <stb/stb_image_resize.h>

#include <algorithm>
#include <functional>
#include <string>

#include "base/assets.hpp"
#include "render/picture_codec.hpp"
#include "render/painter.hpp"

namespace kalmeo {

namespace {

std::mutex cacheLock;
// The transparent comparator lets find take a string_view without building a std::string.
std::map<std::string, std::unique_ptr<sprite>, std::less<>> cache;

// The cache entry for path, decoding the embedded file when it is not there yet;
// only a file of the expected format is decoded.
sprite* cachedOrDecode(std::string_view path, pictureFormat format) {
    std::lock_guard lock(cacheLock);
    if (auto it = cache.find(path); it != cache.end()) return it->second.get();
    std::unique_ptr<sprite> s;
    // Any failure here leaves s null, and the null is still stored below as the remembered
    // failure.
    if (auto bytes = embedded(path); bytes && pictureFormatOf(*bytes) == format)
        if (auto img = decodePicture(*bytes)) {
            s = std::make_unique<sprite>();
            s->img = std::move(*img);
        }
    return cache.emplace(std::string(path), std::move(s)).first->second.get();
}

// Rounded division by 255 for products of two bytes: x = 128 × 255 = 32640 gives (32640 + 128 +
// 128) >> 8 = 128.
unsigned div255(unsigned x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

rgbaImage premultiplied(const rgbaImage& straight) {
    rgbaImage out = straight;
    for (std::size_t i = 0; i + 3 < out.pix.size(); i += 4) {
        unsigned a = out.pix[i + 3];
        // Opaque pixels are already premultiplied; alpha 0 turns the colour to zero.
        if (a == 255) continue;
        for (int k = 0; k < 3; ++k) out.pix[i + k] = static_cast<std::uint8_t>(div255(out.pix[i + k] * a));
    }
    return out;
}

}  // namespace

sprite* loadSprite(std::string_view path) { return cachedOrDecode(path, pictureFormat::png); }

sprite* pictureSprite(std::string_view name) {
    return cachedOrDecode("assets/illustrations/" + std::string(name) + ".jpg", pictureFormat::jpeg);
}

bool spriteCached(std::string_view path) {
    std::lock_guard lock(cacheLock);
    return cache.find(path) != cache.end();
}

void releaseSprites() {
    std::lock_guard lock(cacheLock);
    cache.clear();
}

std::size_t spriteCacheBytes() {
    std::lock_guard lock(cacheLock);
    std::size_t bytes = 0;
    for (const auto& [path, s] : cache) bytes += path.size() + (s ? s->bytes() : 0);
    return bytes;
}

std::size_t sprite::bytes() {
    std::lock_guard lock(mu);
    return img.pix.size() + scaledBytes_;
}

std::shared_ptr<void> sprite::nativeCopy(const std::function<std::shared_ptr<void>(const rgbaImage&)>& make) {
    std::lock_guard lock(mu);
    if (!native_) native_ = make(img);
    return native_;
}

std::shared_ptr<const rgbaImage> sprite::scaledRGBA(int width, int height, bool bgr, bool mirrored,
                                                    std::uint32_t tint) {
    std::lock_guard lock(mu);
    scaleKey key{width, height, (bgr ? 1 : 0) + (mirrored ? 2 : 0), tint};
    if (auto it = scaled.find(key); it != scaled.end()) return it->second;

    // Negative sizes become 0; an empty result returns before the caching below, so it is never
    // stored.
    auto out = std::make_shared<rgbaImage>(std::max(0, width), std::max(0, height));
    if (out->pix.empty() || img.pix.empty()) return out;

    // Resampling premultiplied pixels keeps transparent neighbours from bleeding
    // their colour into the edges.
    rgbaImage src = premultiplied(img);
    // Four channels with alpha at index 3, clamped at the edges.
    stbir_resize_uint8_generic(src.pix.data(), src.width, src.height, src.stride(), out->pix.data(), out->width,
                               out->height, out->stride(), 4, 3, STBIR_FLAG_ALPHA_PREMULTIPLIED, STBIR_EDGE_CLAMP,
                               STBIR_FILTER_CATMULLROM, STBIR_COLORSPACE_LINEAR, nullptr);

    // Unpacks 0xAARRGGBB; red and blue trade places under bgr because the pixel channels were
    // swapped just before the tint applies.
    unsigned ta = tint >> 24, tr = (tint >> 16) & 0xFF, tg = (tint >> 8) & 0xFF, tb = tint & 0xFF;
    if (bgr) std::swap(tr, tb);
    const bool tinted = tint != noTint;
    for (std::size_t i = 0; i + 3 < out->pix.size(); i += 4) {
        std::uint8_t* p = out->pix.data() + i;
        // The cubic kernel overshoots; a colour above its alpha is not a valid
        // premultiplied pixel.
        p[0] = std::min(p[0], p[3]);
        p[1] = std::min(p[1], p[3]);
        p[2] = std::min(p[2], p[3]);
        if (bgr) std::swap(p[0], p[2]);
        if (tinted) {
            // Each colour is scaled by its tint channel, then all four by the tint alpha: tint
            // 0x80FFFFFF takes a colour of 200 to 128 × 200 / 255 = 100.
            p[0] = static_cast<std::uint8_t>(ta * (tr * p[0] / 255) / 255);
            p[1] = static_cast<std::uint8_t>(ta * (tg * p[1] / 255) / 255);
            p[2] = static_cast<std::uint8_t>(ta * (tb * p[2] / 255) / 255);
            p[3] = static_cast<std::uint8_t>(ta * p[3] / 255);
        }
    }
    if (mirrored)
        for (int y = 0; y < out->height; ++y) {
            std::uint8_t* row = out->row(y);
            for (int a = 0, b = out->width - 1; a < b; ++a, --b) std::swap_ranges(row + 4 * a, row + 4 * a + 4, row + 4 * b);
        }

    // Eviction empties the whole cache; callers still holding a shared_ptr keep their copy.
    if (scaled.size() >= maxScaledCopies || scaledBytes_ + out->pix.size() > maxScaledBytes) {
        scaled.clear();
        scaledBytes_ = 0;
    }
    scaled.emplace(key, out);
    scaledBytes_ += out->pix.size();
    return out;
}

}  // namespace kalmeo
