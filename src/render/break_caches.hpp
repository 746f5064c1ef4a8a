#pragma once
// What only a break needs, held between its frames and released at its end, so
// that the tray program shrinks back to its size before the break: decoded
// pictures with their scaled copies, the moon's halos, the frame's pieces, the
// built-in landscape, and the font faces with their glyphs.
#include <cstddef>

namespace kalmeo {

struct fontSet;

// Drops them all; the next break decodes and renders again. Call when no painter
// draws a break any more (the overlay windows and their painters are gone).
void releaseBreakCaches(fontSet& fonts);

// Bytes they hold now.
std::size_t breakCacheBytes(const fontSet& fonts);

}  // namespace kalmeo
