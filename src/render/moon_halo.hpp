#pragma once
// The moon's halo: a soft radial gradient of pale blue, rendered once per size as a
// sprite so that a frame costs one picture copy and shows no rings.
#include "render/sprite.hpp"

namespace kalmeo {

// Halo radius in moon radii: the light fades out from the moon's edge to here.
inline constexpr float moonHaloReach = 2.4f;

// The halo of a diameter in pixels (at least 1). The few most recent sizes are
// kept; the sprite stays valid until releaseMoonHalos or a fourth size.
sprite& moonHalo(int diameter);

// Drops every rendered halo; nothing may still draw one.
void releaseMoonHalos();
// Bytes held by the rendered halos and their copies.
std::size_t moonHaloBytes();

}  // namespace kalmeo
