#include "render/sky_scene.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/moon_halo.hpp"
#include "render/pcg.hpp"
#include "render/sprite.hpp"

namespace kalmeo {

namespace {

float smoothstep(float a) { return (3 - 2 * a) * a * a; }

rectF around(float x, float y, float radius) { return {x - radius, y - radius, 2 * radius, 2 * radius}; }

double elapsedSeconds(instant start, instant now) { return toSeconds(now - start); }

// The generator of one break: the same draws in every frame and on every monitor.
pcgDxsm breakGenerator(instant start, std::uint64_t seed) {
    return pcgDxsm(static_cast<std::uint64_t>(start.nanos()), seed);
}

float moonVisibility(float day) { return 1 - smoothstep(std::clamp((day - 0.45f) / 0.45f, 0.0f, 1.0f)); }

void drawMoon(painter& p, float scale, float day, const skyPlacement& at) {
    sprite* moon = loadSprite("assets/ciel/lune.png");
    if (!moon || !(at.moonR > 12 * scale)) return;
    const float visibility = moonVisibility(day);
    if (visibility <= 0.02f) return;
    // Sixteen steps of fading, so the sprite caches see few distinct tints.
    const std::uint32_t tint = 17 * static_cast<std::uint32_t>(std::lround(15 * visibility)) << 24 | 0xFFFFFF;
    const float reach = moonHaloReach * at.moonR;
    p.image(moonHalo(static_cast<int>(std::lround(2 * reach))), around(at.moonX, at.moonY, reach), tint);
    p.image(*moon, around(at.moonX, at.moonY, at.moonR), tint);
}

// The sun shows while its centre is above the bottom edge: at night it has set,
// and a sliver of it (or its cloud) on the bottom edge would read as a stain.
bool sunShows(float height, float scale, const skyPlacement& at) {
    return at.sunR > 12 * scale && at.sunY < height;
}

void drawSunSprite(painter& p, float height, float scale, const skyPlacement& at) {
    sprite* sun = loadSprite("assets/ciel/soleil.png");
    if (!sun || !sunShows(height, scale, at)) return;
    p.image(*sun, around(at.sunX, at.sunY, at.sunR), noTint);
}

std::uint32_t channel(float v) { return static_cast<std::uint32_t>(v * 255); }

}  // namespace

skyPlacement placeSky(float width, float height, float scale, float centreX, float halfColumn, float ringTop,
                      float day) {
    const float W = width, H = height, s = scale, K = halfColumn;
    const float m = centreX - K, r = W - (K + centreX);
    skyPlacement at;
    at.moonX = std::min(0.14f * W, 0.5f * m);
    at.moonY = 0.17f * H + 0.14f * day * H;
    at.moonR = std::min({0.085f * H, 95 * s, 0.32f * m});
    // The sun mirrors the moon: high in the right margin, above where the character
    // stands and the illustrations hang, so neither covers it.
    at.sunX = W - std::min(0.14f * W, 0.5f * r);
    at.sunR = std::min({0.085f * H, 95 * s, 0.32f * r});
    const float low = H + 0.85f * at.sunR;
    at.sunY = low + (0.17f * H - low) * smoothstep(std::clamp(day, 0.0f, 1.0f));
    at.cloudFloor = ringTop - 64 * s;
    return at;
}

float skyKeepBelow(const skyPlacement& at, int side, float height, float scale, float day) {
    if (side <= 0) {
        if (!(at.moonR > 12 * scale) || moonVisibility(day) <= 0.02f) return 0;
        return at.moonY + moonHaloReach * at.moonR;
    }
    return sunShows(height, scale, at) ? at.sunY + at.sunR : 0;
}

void drawStars(painter& p, instant start, instant now, float width, float height, float scale,
               float centreX, float ringCentreY, float ringRadius, float day) {
    const float night = (1 - day) * (1 - day);
    if (night < 0.02f) return;
    const float s = scale;
    const int count = std::clamp(static_cast<int>(height * width / (26000 * s * s)), 30, 140);
    const double t = elapsedSeconds(start, now);
    const float keepOut = ringRadius + 40 * s;
    pcgDxsm rng = breakGenerator(start, starSeed);
    for (int i = 0; i < count; ++i) {
        const float x = rng.nextFloat() * width;
        const float f2 = rng.nextFloat(), f3 = rng.nextFloat();
        const float y = f2 * f3 * height * 0.55f;
        const float f4 = rng.nextFloat(), f5 = rng.nextFloat();
        const float size = (0.55f + 1.5f * f4 * f5) * s;
        const float base = 0.25f + 0.6f * rng.nextFloat();
        const double phase = 2 * std::numbers::pi * rng.nextDouble();
        const double speed = 0.35 + 0.7 * rng.nextDouble();
        if (std::hypot(x - centreX, y - ringCentreY) < keepOut) continue;
        const double a = std::min(255.0, (0.72 + 0.28 * std::sin(speed * t + phase)) * base * night * 255);
        const std::uint32_t alpha = static_cast<std::uint32_t>(a);
        if (alpha < 4) continue;
        p.disc(alpha << 24 | 0xF1EEFF, around(x, y, size));
    }
}

void drawSkyElements(painter& p, instant start, instant now, float width, float height, float scale,
                     float day, const skyPlacement& place) {
    drawMoon(p, scale, day, place);
    // The sun stands in front of every cloud: a cloud drifting over it would dim it to a grey disc.
    drawClouds(p, start, now, width, height, scale, day, place);
    drawSunSprite(p, height, scale, place);
}

void drawClouds(painter& p, instant start, instant now, float width, float height, float scale, float day,
                const skyPlacement& place) {
    sprite* cloud = loadSprite("assets/ciel/nuage.png");
    if (!cloud || cloud->img.width < 1) return;
    const float W = width, H = height, s = scale;
    const float aspect = static_cast<float>(cloud->img.height) / static_cast<float>(cloud->img.width);
    // Twelve steps between night and day, so the sprite cache sees few tints.
    const float v = std::round(12 * day) / 12;
    // Greyish blue and half transparent at night, white and nearly opaque by day.
    const std::uint32_t tint = channel(0.34f + 0.52f * v) << 24 | channel(0.36f + 0.64f * v) << 16 |
                               channel(0.40f + 0.60f * v) << 8 | channel(0.58f + 0.42f * v);
    const double t = elapsedSeconds(start, now);
    pcgDxsm rng = breakGenerator(start, cloudSeed);

    const float base = std::min(0.2f * W, 420 * s);
    for (int i = 0; i < 2; ++i) {
        const float y = (0.01f + 0.03f * rng.nextFloat()) * H;
        const float cw =
            std::round(std::min((0.75f + 0.35f * rng.nextFloat()) * base, (place.cloudFloor - y) / aspect));
        if (cw < 60 * s) continue;  // no room above the ring: this cloud makes no further draws
        const double speed = W / (300 + 200 * rng.nextFloat());
        const double span = static_cast<double>(W) + cw;
        const double start = span * rng.nextFloat();
        double x = std::fmod(start + speed * t, span);
        if (x < 0) x += span;
        p.image(*cloud, {static_cast<float>(x - cw), y, cw, cw * aspect}, tint);
    }

    if (!sunShows(H, s, place)) return;
    const float F = std::round(2.3f * place.sunR);
    const double phi = 2 * std::numbers::pi * rng.nextDouble();
    const float x = static_cast<float>(std::sin(phi + 0.035 * t) * 1.1 * place.sunR + place.sunX - 0.5 * F);
    const float y = std::min(place.sunY + 0.15f * place.sunR, H - 0.45f * F * aspect);
    p.image(*cloud, {x, y, F, F * aspect}, tint);
}

void drawSun(painter& p, float x, float y, float scale) {
    p.disc(0x22E9B872, around(x, y, 11 * scale));
    p.disc(0x55E9B872, around(x, y, 6.5f * scale));
    p.disc(0xFFFFE4B5, around(x, y, 3.4f * scale));
}

}  // namespace kalmeo
