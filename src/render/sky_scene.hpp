#pragma once
// What stands on the painted sky, drawn through the painter on every frame: stars
// at night, the moon with its halo, the sun by day, drifting clouds, and the
// small sun that rides on the countdown ring.
#include "base/time.hpp"
#include "render/painter.hpp"

namespace kalmeo {

struct skyPlacement {
    float moonX = 0;
    float moonY = 0;
    float moonR = 0;
    float sunX = 0;
    float sunY = 0;
    float sunR = 0;
    float cloudFloor = 0;  // clouds keep above this line
};

// Moon high in the left margin, sun high in the right margin (below the bottom
// edge at night), from the screen size, layout scale, central column and the top
// of the countdown ring.
skyPlacement placeSky(float width, float height, float scale, float centreX, float halfColumn, float ringTop,
                      float day);

// The lowest point of what the sky shows high in a side margin (side ≤ 0: the
// moon with its halo, else the sun), 0 when nothing shows there: a picture in that
// margin keeps below it.
float skyKeepBelow(const skyPlacement& at, int side, float height, float scale, float day);

// Twinkling stars, the same field in every frame of the break that began at
// start (its seed); none near the ring.
void drawStars(painter& p, instant start, instant now, float width, float height, float scale,
               float centreX, float ringCentreY, float ringRadius, float day);

// Moon, then clouds, then the sun in front of them; the sun and its own cloud
// only while the sun is up.
void drawSkyElements(painter& p, instant start, instant now, float width, float height, float scale,
                     float day, const skyPlacement& place);
void drawClouds(painter& p, instant start, instant now, float width, float height, float scale, float day,
                const skyPlacement& place);

// The sun marker at the moving end of the countdown arc.
void drawSun(painter& p, float x, float y, float scale);

// Seeds of the per-break generators.
inline constexpr std::uint64_t starSeed = 24301;
inline constexpr std::uint64_t cloudSeed = 49421;

}  // namespace kalmeo
