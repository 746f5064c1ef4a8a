#include "render/break_caches.hpp"

#include "render/builtin_landscape.hpp"
#include "render/fonts.hpp"
#include "render/frame.hpp"
#include "render/moon_halo.hpp"
#include "render/sprite.hpp"

namespace kalmeo {

void releaseBreakCaches(fontSet& fonts) {
    // The pieces are cut from a cached sprite: they go first.
    releaseFramePieces();
    releaseMoonHalos();
    releaseSprites();
    releaseBuiltinBackdrop();
    fonts.releaseFaces();
}

std::size_t breakCacheBytes(const fontSet& fonts) {
    std::size_t glyphs = 0;
    for (const auto& [key, face] : fonts.faces) glyphs += face->glyphBytes();
    return framePieceBytes() + moonHaloBytes() + spriteCacheBytes() + builtinBackdropBytes() + glyphs;
}

}  // namespace kalmeo
