/*
 * Holds the built-in day and night pictures as undecoded JPEG bytes and decodes each only when a
 * break first asks for it. showing hands out one shared source built from the decoded pictures,
 * rebuilt only when they change. One process-wide instance is made on demand, released at the end
 * of a break, and made again by the next request.
 */
#include "render/builtin_landscape.hpp"

#include "base/assets.hpp"
#include "render/picture_codec.hpp"

namespace kalmeo {

builtinLandscape::builtinLandscape(std::optional<std::string_view> nightJPEG, std::optional<std::string_view> dayJPEG) {
    night_.jpeg = nightJPEG;
    day_.jpeg = dayJPEG;
}

bool builtinLandscape::present() const { return night_.jpeg && day_.jpeg; }

bool builtinLandscape::picture::ready() {
    // A failed decode is never retried: failed stays set and skips this branch on later calls.
    if (!decoded && !failed && jpeg) {
        if (auto pic = decodeJPEG(*jpeg)) decoded = std::make_shared<const rgbaImage>(std::move(*pic));
    }
    // An absent JPEG also counts as failed.
    failed = !decoded;
    return !failed;
}

std::shared_ptr<const backdropSource> builtinLandscape::showing(bool night, bool day) {
    std::lock_guard guard(lock_);
    if ((night && !night_.ready()) || (day && !day_.ready())) return nullptr;
    // The same source object is returned while the decoded pictures stay the same; a picture
    // decoded later, say the night after the day, yields a new one.
    if (!source_ || source_->night != night_.decoded || source_->day != day_.decoded)
        source_ = std::make_shared<const backdropSource>(
            backdropSource{std::string(builtinBackdropID), night_.decoded, day_.decoded});
    return source_;
}

std::size_t builtinLandscape::bytes() const {
    std::lock_guard guard(lock_);
    // Only decoded pixels count; the embedded JPEG bytes are not included.
    return (night_.decoded ? night_.decoded->pix.size() : 0) + (day_.decoded ? day_.decoded->pix.size() : 0);
}

namespace {

std::mutex embeddedLock;
std::shared_ptr<builtinLandscape> embeddedLandscape;

std::shared_ptr<builtinLandscape> embeddedOne() {
    std::lock_guard guard(embeddedLock);
    if (!embeddedLandscape)
        embeddedLandscape = std::make_shared<builtinLandscape>(embedded(builtinNightAsset), embedded(builtinDayAsset));
    return embeddedLandscape;
}

}  // namespace

std::shared_ptr<const backdropSource> builtinBackdrop(bool night, bool day) { return embeddedOne()->showing(night, day); }

bool builtinBackdropPresent() { return embeddedOne()->present(); }

void releaseBuiltinBackdrop() {
    std::lock_guard guard(embeddedLock);
    // Painters still holding a source keep its pictures alive; the next request builds a fresh
    // instance that decodes again.
    embeddedLandscape.reset();
}

std::size_t builtinBackdropBytes() {
    std::lock_guard guard(embeddedLock);
    return embeddedLandscape ? embeddedLandscape->bytes() : 0;
}

}  // namespace kalmeo
