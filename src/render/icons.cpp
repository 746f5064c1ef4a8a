#include "render/icons.hpp"

#include <algorithm>

namespace kalmeo {

void drawAppIcon(painter& p, float n) {
    p.disc(0xFF0E1013, {0, 0, n, n});
    const float stroke = std::max(1.5f, 0.09f * n);
    const float m = 0.24f * n;
    const rectF box{m, m, n - 2 * m, n - 2 * m};
    p.ellipse(0xFF2A3038, stroke, box);
    p.arc(0xFF9CC9B4, stroke, box, -90, 270);
}

void drawIcon(painter& p, float n) {
    const float stroke = 0.14f * n;
    const float m = stroke / 2 + 0.05f * n;
    const rectF box{m, m, n - 2 * m, n - 2 * m};
    p.ellipse(0x559CC9B4, stroke, box);
    p.arc(0xFF9CC9B4, stroke, box, -90, 270);
}

}  // namespace kalmeo
