#include "render/moon_halo.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace kalmeo {

namespace {

constexpr std::size_t keptSizes = 3;  // one per monitor size, within reason

std::mutex haloLock;
std::vector<std::pair<int, std::unique_ptr<sprite>>> halos;  // most recent last

// Opacity at distance rho from the centre, in moon radii: the light of eight
// translucent discs from the moon's edge out to the reach, blended into one
// smooth curve that fades to nothing at the reach.
float haloOpacity(float rho) {
    constexpr float perDisc = 6.0f / 255, inner = 1.05f;
    const float t = std::clamp((moonHaloReach - rho) / (moonHaloReach - inner), 0.0f, 1.0f);
    const float discs = 8 * t * t * (3 - 2 * t);
    return 1 - std::pow(1 - perDisc, discs);
}

std::unique_ptr<sprite> renderHalo(int diameter) {
    auto s = std::make_unique<sprite>();
    s->img = rgbaImage(diameter, diameter);
    const float centre = static_cast<float>(diameter) / 2, toRho = moonHaloReach / centre;
    for (int y = 0; y < diameter; ++y) {
        std::uint8_t* row = s->img.row(y);
        const float dy = static_cast<float>(y) + 0.5f - centre;
        for (int x = 0; x < diameter; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - centre;
            const float a = haloOpacity(std::sqrt(dx * dx + dy * dy) * toRho);
            std::uint8_t* p = row + 4 * x;
            p[0] = 0xC9;
            p[1] = 0xD6;
            p[2] = 0xFF;
            p[3] = static_cast<std::uint8_t>(std::lround(a * 255));
        }
    }
    return s;
}

}  // namespace

sprite& moonHalo(int diameter) {
    diameter = std::max(1, diameter);
    std::lock_guard lock(haloLock);
    auto it = std::find_if(halos.begin(), halos.end(), [&](const auto& h) { return h.first == diameter; });
    if (it != halos.end()) {
        std::rotate(it, it + 1, halos.end());
        return *halos.back().second;
    }
    if (halos.size() >= keptSizes) halos.erase(halos.begin());
    halos.emplace_back(diameter, renderHalo(diameter));
    return *halos.back().second;
}

std::size_t moonHaloBytes() {
    std::lock_guard lock(haloLock);
    std::size_t bytes = 0;
    for (const auto& h : halos) bytes += h.second->bytes();
    return bytes;
}

void releaseMoonHalos() {
    std::lock_guard lock(haloLock);
    halos.clear();
}

}  // namespace kalmeo
