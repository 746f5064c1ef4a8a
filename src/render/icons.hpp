#pragma once
// The program's two icons, drawn with painter shapes into an n × n square.
#include <cstdint>

#include "render/painter.hpp"

namespace kalmeo {

// Application icon: a mint three-quarter arc on a dark ring over a near-black disc.
void drawAppIcon(painter& p, float n);
// Notification-area icon: the same arc over a grey-green ring with a near-black
// outline, no background, so that it reads on light and dark taskbars alike.
void drawIcon(painter& p, float n);

inline constexpr std::uint32_t colourIconArc = 0xFF9CC9B4;
inline constexpr std::uint32_t colourIconTrack = 0xFF5F7C72;
inline constexpr std::uint32_t colourIconOutline = 0xFF0E1013;

}  // namespace kalmeo
